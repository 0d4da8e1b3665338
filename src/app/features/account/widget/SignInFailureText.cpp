/*
 * Turns a captured sign-in exception into text by rethrowing it and letting the first matching
 * handler choose the wording. The pointer must not be null, since std::rethrow_exception has
 * undefined behaviour on null.
 */
#include "features/account/widget/SignInFailureText.h"

#include "core/error/AnyErrorException.h"
#include "features/account/data/AccountResponseFormatException.h"
#include "features/account/data/BrowserAuthException.h"
#include "features/account/data/WorkerApiException.h"

namespace velqor {

QString signInFailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const WorkerApiException& e) {
        return e.toString();
    } catch (const BrowserAuthException& e) {
        return e.toString();
    } catch (const AccountResponseFormatException& e) {
        return e.text();
    } catch (const AnyErrorException& e) {
        return e.error().text;
    } catch (const std::exception& e) {
        // Handlers are tried from top to bottom, so this general one has to stay below the
        // specific types.
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString signInFailureMessage(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const WorkerApiException& e) {
        // An empty service message falls back to the text form, so the screen still shows the
        // status.
        return e.message().isEmpty() ? e.toString() : e.message();
    } catch (...) {
        return signInFailureText(failure);
    }
}

QString signInFailedNotice(const QString& message) {
    return QStringLiteral("Sign-in failed: ") + message;
}

}  // namespace velqor
