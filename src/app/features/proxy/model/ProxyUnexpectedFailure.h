#pragma once

#include <QString>

#include "core/model/PresentedError.h"
#include "core/model/UnexpectedFailure.h"

namespace velqor {

class Translations;

// ProxyFailure.unexpected: an error of the core's group streams or commands,
// with its stack trace when one was taken.
struct ProxyUnexpectedFailure : UnexpectedFailure {
    // errors.unexpected ("Unexpected error"), without detail.
    PresentedError present(const Translations& translations) const;
    // "ProxyFailure.unexpected(error: <error>, stackTrace: <stackTrace>)", with
    // "null" for an absent part.
    QString toString() const;

    friend bool operator==(const ProxyUnexpectedFailure&, const ProxyUnexpectedFailure&) = default;
};

}  // namespace velqor
