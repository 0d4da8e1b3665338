#pragma once

#include <QString>

#include "core/model/PresentedError.h"
#include "core/model/UnexpectedFailure.h"

namespace velqor {

class Translations;

// The unexpected variant of AppUpdateFailure: the error that broke the release
// check, when there was one, with its stack trace. Presenting the failure
// presents the error it holds (ErrorPresenter unwraps it).
struct AppUpdateUnexpectedFailure : UnexpectedFailure {
    // errors.unexpected ("Unexpected error"), without detail.
    PresentedError present(const Translations& translations) const;
    // "AppUpdateFailure.unexpected(error: <error>, stackTrace: <stackTrace>)".
    QString toString() const;

    friend bool operator==(const AppUpdateUnexpectedFailure&,
                           const AppUpdateUnexpectedFailure&) = default;
};

}  // namespace velqor
