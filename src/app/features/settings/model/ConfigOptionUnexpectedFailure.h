#pragma once

#include <QString>
#include <optional>

#include "core/error/AnyError.h"
#include "core/model/PresentedFailure.h"

namespace velqor {

class Translations;

// ConfigOptionFailure.unexpected: an error while the options document was
// obtained or merged, with its stack trace when one was taken.
struct ConfigOptionUnexpectedFailure {
    static constexpr bool expected = false;
    static constexpr bool expectedMeasured = false;

    std::optional<AnyError> error;
    std::optional<QString> stackTrace;

    // "ConfigOptionFailure.unexpected(error: <error>, stackTrace: <trace>)",
    // "null" for an absent part.
    QString toString() const;
    // "Unexpected error", no detail.
    PresentedFailure present(const Translations& translations) const;

    friend bool operator==(const ConfigOptionUnexpectedFailure&,
                           const ConfigOptionUnexpectedFailure&) = default;
};

}  // namespace velqor
