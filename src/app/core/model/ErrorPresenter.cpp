/*
 * Turns an error into a type text and an optional detail by rethrowing the original exception and
 * choosing the presentation by its C++ type. When there is no origin, or no handler returns, the
 * error's own text becomes the detail.
 */
#include "core/model/ErrorPresenter.h"

#include <exception>

#include "core/error/GrpcError.h"
#include "core/http_client/HttpClientError.h"
#include "core/http_client/HttpErrorPresenter.h"
#include "core/localization/Translations.h"
#include "core/model/FailureException.h"
#include "core/model/Failures.h"

namespace velqor {

namespace {
PresentedError unexpectedError(const Translations& translations, const QString& text) {
    return {translations.errors().unexpected(), text};
}
}  // namespace

PresentedError ErrorPresenter::errorToPair(const Translations& translations,
                                           const AnyError& error) {
    if (error.origin) {
        try {
            std::rethrow_exception(error.origin);
        } catch (const GrpcError& grpc) {
            // Without a message, control leaves the handler and reaches the last return, which
            // uses error.text.
            if (grpc.hasMessage()) {
                return unexpectedError(translations, grpc.message);
            }
        } catch (const FailureException& failure) {
            // The wrapped error may hold another failure, so the call recurses until nothing is
            // left to unwrap.
            if (const auto* unexpected = failure.unexpected(); unexpected && unexpected->error) {
                return errorToPair(translations, *unexpected->error);
            }
            return failure.present(translations);
        } catch (const HttpClientError& http) {
            return HttpErrorPresenter::present(translations, http);
        } catch (...) {
        }
    }
    return unexpectedError(translations, error.text);
}

PresentedError ErrorPresenter::withAction(const PresentedError& pair, const QString& action) {
    // Type "Unexpected error" with message "timeout" becomes "Unexpected error", a line break and
    // "timeout"; without a message, the type stands alone.
    const QString detail = pair.message ? QStringLiteral("\n") + *pair.message : QString();
    return {action, pair.type + detail};
}

}  // namespace velqor
