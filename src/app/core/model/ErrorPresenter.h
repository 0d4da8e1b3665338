#pragma once

#include <QString>

#include "core/error/AnyError.h"
#include "core/model/Failure.h"
#include "core/model/FailureTraits.h"
#include "core/model/PresentedError.h"

namespace velqor {

class Translations;

// Turns any error into the texts of an alert or a toast.
//
// errorToPair, first match wins:
// 1. a gRPC error of the core with a message: "Unexpected error" with that
//    message as detail;
// 2. an unexpected failure that wraps an error: the pair of the wrapped error
//    (unwrapping repeats); the failure's own presentation is not used;
// 3. any other failure: its own presentation;
// 4. an error of the HTTP client: HttpErrorPresenter;
// 5. anything else: "Unexpected error" with the error's text as detail.
// A failure kept in an AnyError (Failures::toAnyError) counts as a failure.
class ErrorPresenter {
  public:
    static PresentedError errorToPair(const Translations& translations, const AnyError& error);

    template <Failure F>
    static PresentedError errorToPair(const Translations& translations, const F& failure) {
        if (const auto* unexpected = FailureTraits::unexpectedOf(failure);
            unexpected && unexpected->error) {
            return errorToPair(translations, *unexpected->error);
        }
        return failure.present(translations);
    }

    // The pair of the alert for a failed user action: `action` (a translated
    // text naming the action) as the type, and as the message the error's
    // type, followed by a line break and its detail when it has one.
    template <class E>
    static PresentedError presentError(const Translations& translations, const E& error,
                                       const QString& action) {
        return withAction(errorToPair(translations, error), action);
    }

    // Only the error's type, never its detail (toasts, list placeholders).
    template <class E>
    static QString presentShortError(const Translations& translations, const E& error) {
        return errorToPair(translations, error).type;
    }

  private:
    static PresentedError withAction(const PresentedError& pair, const QString& action);
};

}  // namespace velqor
