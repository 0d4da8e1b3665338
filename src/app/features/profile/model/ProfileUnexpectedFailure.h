#pragma once

#include <QString>

#include "core/model/PresentedError.h"
#include "core/model/UnexpectedFailure.h"

namespace velqor {

class Translations;

// ProfileFailure.unexpected: a caught error of a profile operation (a
// database error, a row that cannot be read, a failed step), with its stack
// trace when one was taken.
struct ProfileUnexpectedFailure : UnexpectedFailure {
    // "ProfileFailure.unexpected(error: <error>, stackTrace: <trace>)".
    QString toString() const;
    // The wrapped error's own presentation; "Unexpected error", no detail,
    // when there is none.
    PresentedError present(const Translations& translations) const;

    friend bool operator==(const ProfileUnexpectedFailure&,
                           const ProfileUnexpectedFailure&) = default;
};

}  // namespace velqor
