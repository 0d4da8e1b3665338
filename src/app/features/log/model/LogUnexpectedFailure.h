#pragma once

#include <QString>

#include "core/model/PresentedError.h"
#include "core/model/UnexpectedFailure.h"

namespace velqor {

class Translations;

// The unexpected variant of LogFailure: an error caught while reading or
// clearing logs, with its stack trace when one was taken.
struct LogUnexpectedFailure : UnexpectedFailure {
    // errors.unexpected ("Unexpected error"), without detail.
    PresentedError present(const Translations& translations) const;
    // "LogFailure.unexpected(error: <error>, stackTrace: <stackTrace>)", with
    // "null" for an absent part.
    QString toString() const;

    friend bool operator==(const LogUnexpectedFailure&, const LogUnexpectedFailure&) = default;
};

}  // namespace velqor
