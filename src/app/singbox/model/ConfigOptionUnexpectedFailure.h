#pragma once

#include <QString>

#include "core/model/PresentedError.h"
#include "core/model/UnexpectedFailure.h"

namespace velqor {

class Translations;

// ConfigOptionFailure.unexpected: an error while the options document was
// obtained or merged, with its stack trace when one was taken. Its error text
// never quotes option values.
struct ConfigOptionUnexpectedFailure : UnexpectedFailure {
    // "ConfigOptionFailure.unexpected(error: <error>, stackTrace: <trace>)",
    // "null" for an absent part.
    QString toString() const;
    // "Unexpected error", no detail.
    PresentedError present(const Translations& translations) const;

    friend bool operator==(const ConfigOptionUnexpectedFailure&,
                           const ConfigOptionUnexpectedFailure&) = default;
};

}  // namespace velqor
