/*
 * Runs one provider sign-in at a time for the sign-in page and mirrors the session-expired flag
 * for QML. signIn() stores the provider's name as busy and starts runSignIn(), which awaits the
 * notifier, then asks for a notice or moves to the home route, and clears the name last. The busy
 * name also serves as the lock: while it is not empty, signIn() returns at once.
 */
#include "features/account/widget/LoginPageModel.h"

#include <QCoro/QCoroTask>
#include <optional>

#include "core/async/FireAndForget.h"
#include "core/logger/Logger.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/account/notifier/AuthNotifierProvider.h"
#include "features/account/notifier/SessionExpiredNoticeProvider.h"
#include "features/account/widget/SignInFailureText.h"

namespace velqor {

namespace {

bool isSignInProvider(const QString& provider) {
    return provider == QLatin1String("google") || provider == QLatin1String("apple") ||
           provider == QLatin1String("microsoft");
}

// Anything but the first two names ends at Microsoft, so the name must have passed
// isSignInProvider() before, as signIn() ensures.
QCoro::Task<void> providerSignIn(AuthNotifier& auth, const QString& provider) {
    if (provider == QLatin1String("google")) {
        return auth.signInWithGoogle();
    }
    if (provider == QLatin1String("apple")) {
        return auth.signInWithApple();
    }
    return auth.signInWithMicrosoft();
}

}  // namespace

LoginPageModel::LoginPageModel(QObject* parent) : PageModel(QStringLiteral("LoginPage"), parent) {}

LoginPageModel::~LoginPageModel() = default;

void LoginPageModel::onAttach(ProviderContainer&) {
    follow(sessionExpiredNoticeProvider, [this](const auto&, const bool& shown) {
        if (shown != sessionExpired_) {
            sessionExpired_ = shown;
            emit sessionExpiredChanged();
        }
    });
}

void LoginPageModel::setEmailViewShown(bool shown) {
    if (shown != emailViewShown_) {
        emailViewShown_ = shown;
        emit emailViewShownChanged();
    }
}

void LoginPageModel::signIn(const QString& provider) {
    if (!busyProvider_.isEmpty() || !container() || !isSignInProvider(provider)) {
        return;
    }
    setBusyProvider(provider);
    fireAndForget(runSignIn(QPointer<LoginPageModel>(this), provider), "sign-in page");
}

QCoro::Task<void> LoginPageModel::runSignIn(QPointer<LoginPageModel> self, QString provider) {
    QPointer<ProviderContainer> container = self->container();
    QPointer<AuthNotifier> auth = &container->notifier(authNotifierProvider);
    std::optional<QString> failure;
    try {
        co_await providerSignIn(*auth, provider);
    } catch (...) {
        const auto error = std::current_exception();
        Logger::named(QStringLiteral("LoginPage"))
            .warning(QStringLiteral("sign-in failed: %1").arg(signInFailureText(error)));
        failure = signInFailureMessage(error);
    }
    if (!self || !container) {
        co_return;
    }
    if (failure) {
        emit self->notice(signInFailedNotice(*failure));
    } else if (auth && auth->isSignedIn()) {
        // Reached only when the notifier reports a signed-in account; a sign-in that returns
        // normally without one, such as a quiet cancel, stays on the page without a notice.
        container->notifier(appRouterProvider).go(QStringLiteral("/home"));
    }
    // The route change or a slot on the notice can destroy the model, hence the second test.
    if (self) {
        self->setBusyProvider(QString());
    }
}

void LoginPageModel::setBusyProvider(const QString& provider) {
    if (provider != busyProvider_) {
        busyProvider_ = provider;
        emit busyChanged();
    }
}

}  // namespace velqor
