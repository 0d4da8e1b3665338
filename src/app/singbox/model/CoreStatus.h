#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>
#include <variant>

#include "singbox/model/ConnectionFailure.h"
#include "singbox/model/CoreAlert.h"

namespace tvcore {
class CoreInfoResponse;
}

namespace velqor {

// The application's view of the core's state: stopped (with the alert that
// says why and the core's message), starting, started or stopping.
// Immutable; equality is structural (an empty message is not an absent one).
class CoreStatus {
  public:
    struct Stopped {
        std::optional<CoreAlert> alert;
        std::optional<QString> message;
        friend bool operator==(const Stopped&, const Stopped&) = default;
    };
    struct Starting {
        friend bool operator==(const Starting&, const Starting&) = default;
    };
    struct Started {
        friend bool operator==(const Started&, const Started&) = default;
    };
    struct Stopping {
        friend bool operator==(const Stopping&, const Stopping&) = default;
    };
    using Variant = std::variant<Stopped, Starting, Started, Stopping>;

    // Stopped with neither alert nor message.
    static const CoreStatus& stopped();
    static CoreStatus stopped(std::optional<CoreAlert> alert, std::optional<QString> message);
    static const CoreStatus& starting();
    static const CoreStatus& started();
    static const CoreStatus& stopping();

    // The status a record of the core's status stream stands for.
    static CoreStatus fromCoreInfo(const tvcore::CoreInfoResponse& record);

    const Variant& value() const { return value_; }
    template <class V>
    bool is() const {
        return std::holds_alternative<V>(value_);
    }

    // The failure a stopped status with an alert stands for; none otherwise.
    std::optional<ConnectionFailure> getCoreAlert() const;

    // "CoreStatus.stopped(alert: <CoreAlert.x or null>, message: <text or
    // null>)", "CoreStatus.starting()", "CoreStatus.started()",
    // "CoreStatus.stopping()".
    QString toString() const;

    friend bool operator==(const CoreStatus&, const CoreStatus&) = default;
    friend size_t qHash(const CoreStatus& status, size_t seed = 0) {
        return qHashMulti(seed, status.value_.index(), status.toString());
    }

  private:
    explicit CoreStatus(Variant value) : value_(std::move(value)) {}

    Variant value_;
};

}  // namespace velqor
