#pragma once

#include <QString>
#include <type_traits>
#include <utility>
#include <variant>

#include "features/app_update/model/AppUpdateFailure.h"
#include "features/app_update/model/RemoteVersionEntity.h"

namespace velqor {

// Where the release check stands: a closed union.
class AppUpdateState {
  public:
    // No check has run yet.
    struct Initial {
        friend bool operator==(const Initial&, const Initial&) = default;
    };
    // This build may not check (not the general release channel).
    struct Disabled {
        friend bool operator==(const Disabled&, const Disabled&) = default;
    };
    struct Checking {
        friend bool operator==(const Checking&, const Checking&) = default;
    };
    struct Error {
        AppUpdateFailure error;
        friend bool operator==(const Error&, const Error&) = default;
    };
    // A newer release exists.
    struct Available {
        RemoteVersionEntity versionInfo;
        friend bool operator==(const Available&, const Available&) = default;
    };
    // A newer release exists and its version is the ignored one.
    struct Ignored {
        RemoteVersionEntity versionInfo;
        friend bool operator==(const Ignored&, const Ignored&) = default;
    };
    // The running version is the newest.
    struct NotAvailable {
        friend bool operator==(const NotAvailable&, const NotAvailable&) = default;
    };

    using Variant =
        std::variant<Initial, Disabled, Checking, Error, Available, Ignored, NotAvailable>;

    AppUpdateState() = default;
    template <class V>
    requires std::is_constructible_v<Variant, V&&> AppUpdateState(V&& value)
        : value_(std::forward<V>(value)) {}

    const Variant& asVariant() const { return value_; }
    template <class V>
    bool is() const {
        return std::holds_alternative<V>(value_);
    }
    template <class V>
    const V* as() const {
        return std::get_if<V>(&value_);
    }

    // "AppUpdateState.<variant>(...)", for the provider observer.
    QString toString() const;

    friend bool operator==(const AppUpdateState&, const AppUpdateState&) = default;

  private:
    Variant value_;
};

}  // namespace velqor
