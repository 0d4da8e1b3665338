#pragma once

#include <QString>
#include <optional>
#include <variant>

#include "core/error/AnyError.h"
#include "features/settings/model/ConfigOptionUnexpectedFailure.h"
#include "features/settings/model/MissingWarpConfigFailure.h"

namespace velqor {

class Translations;

// The failures of the core options: a closed union of `unexpected` (an
// unexpected failure carrying the error and its stack trace) and
// `missingWarp` (an expected failure). Immutable, with value equality.
class ConfigOptionFailure {
  public:
    using Variant = std::variant<ConfigOptionUnexpectedFailure, MissingWarpConfigFailure>;

    // The presented pair: a translated title and an optional detail.
    struct Presentation {
        QString type;
        std::optional<QString> message;

        friend bool operator==(const Presentation&, const Presentation&) = default;
    };

    static ConfigOptionFailure unexpected(std::optional<AnyError> error = std::nullopt,
                                          std::optional<QString> stackTrace = std::nullopt) {
        return ConfigOptionFailure(
            ConfigOptionUnexpectedFailure{std::move(error), std::move(stackTrace)});
    }
    static ConfigOptionFailure missingWarp() {
        return ConfigOptionFailure(MissingWarpConfigFailure{});
    }

    explicit ConfigOptionFailure(Variant value) : value_(std::move(value)) {}

    const Variant& value() const { return value_; }
    bool isUnexpected() const {
        return std::holds_alternative<ConfigOptionUnexpectedFailure>(value_);
    }
    // Whether this is a normal outcome that error reporting never sends.
    bool isExpected() const { return std::holds_alternative<MissingWarpConfigFailure>(value_); }

    // unexpected: "Unexpected error" (errors.unexpected); missingWarp:
    // "Missing WARP config" (pages.settings.warp.missingConfig); no detail.
    Presentation present(const Translations& translations) const;

    // "ConfigOptionFailure.unexpected(error: <error>, stackTrace: <stack
    // trace>)" ("null" for an absent part) or "ConfigOptionFailure.missingWarp()".
    QString toString() const;

    friend bool operator==(const ConfigOptionFailure&, const ConfigOptionFailure&) = default;

  private:
    Variant value_;
};

}  // namespace velqor
