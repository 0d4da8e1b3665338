#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>
#include <variant>

#include "singbox/model/ConnectionFailure.h"

namespace velqor {

class Translations;

// The connection's state as the core reports it: disconnected (with the
// failure that stopped it, if any), connecting, connected or disconnecting.
// Immutable; equality is structural.
class ConnectionStatus {
  public:
    struct Disconnected {
        // Absent when the core stopped normally.
        std::optional<ConnectionFailure> connectionFailure;
        friend bool operator==(const Disconnected&, const Disconnected&) = default;
    };
    struct Connecting {
        friend bool operator==(const Connecting&, const Connecting&) = default;
    };
    struct Connected {
        friend bool operator==(const Connected&, const Connected&) = default;
    };
    struct Disconnecting {
        friend bool operator==(const Disconnecting&, const Disconnecting&) = default;
    };
    using Variant = std::variant<Disconnected, Connecting, Connected, Disconnecting>;

    static ConnectionStatus disconnected(std::optional<ConnectionFailure> failure = std::nullopt);
    static const ConnectionStatus& connecting();
    static const ConnectionStatus& connected();
    static const ConnectionStatus& disconnecting();

    const Variant& value() const { return value_; }
    template <class V>
    bool is() const {
        return std::holds_alternative<V>(value_);
    }
    // The failure of a disconnected status, if it has one.
    const std::optional<ConnectionFailure>& connectionFailure() const;

    // "ConnectionStatus.disconnected(connectionFailure: <failure or null>)",
    // "ConnectionStatus.connecting()", "ConnectionStatus.connected()",
    // "ConnectionStatus.disconnecting()".
    QString toString() const;
    // The log form: "DISCONNECTED", "CONNECTION FAILURE: <failure>",
    // "CONNECTING", "CONNECTED", "DISCONNECTING".
    QString format() const;
    // The connection button's label; a failure does not change it.
    QString present(const Translations& translations) const;

    friend bool operator==(const ConnectionStatus&, const ConnectionStatus&) = default;
    friend size_t qHash(const ConnectionStatus& status, size_t seed = 0) {
        return qHashMulti(seed, status.value_.index(), status.toString());
    }

  private:
    explicit ConnectionStatus(Variant value) : value_(std::move(value)) {}

    Variant value_;
};

}  // namespace velqor
