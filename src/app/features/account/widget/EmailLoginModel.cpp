/*
 * Drives the sign-in by a mailed code: sendCode() and resend() share runRequestCode(), verify()
 * starts runVerify(), and both coroutines report back through signals. The typed address and the
 * address the code went to are kept apart, so a check uses the latter whatever the field now
 * holds. Each coroutine has a guarded pointer to the model and tests it after the await, since the
 * page can close in between. A sent code starts a countdown of one-second timers, and resending
 * depends on that countdown together with the busy flag.
 */
#include "features/account/widget/EmailLoginModel.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "core/async/FireAndForget.h"
#include "core/async/TimerScheduler.h"
#include "core/logger/Logger.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/account/model/EmailSignInRules.h"
#include "features/account/notifier/AuthNotifierProvider.h"
#include "features/account/widget/SignInFailureText.h"

namespace velqor {

namespace {

// The notice of a failed step; the full text form goes to the log.
QString emailNoticeOf(const std::exception_ptr& failure) {
    Logger::named(QStringLiteral("EmailLoginView"))
        .warning(QStringLiteral("e-mail sign-in failed: %1").arg(signInFailureText(failure)));
    return signInFailedNotice(EmailSignInRules::noticeText(signInFailureMessage(failure)));
}

}  // namespace

EmailLoginModel::EmailLoginModel(QObject* parent) : QObject(parent) {}

EmailLoginModel::~EmailLoginModel() = default;

void EmailLoginModel::componentComplete() {
    if (auto* container = ProviderContainer::of(this)) {
        attach(*container);
    }
}

void EmailLoginModel::attach(ProviderContainer& container) {
    container_ = &container;
}

void EmailLoginModel::setEmail(const QString& email) {
    if (email != email_) {
        email_ = email;
        emit emailChanged();
    }
}

void EmailLoginModel::setCode(const QString& code) {
    const QString kept = EmailSignInRules::codeFieldText(code);
    if (kept != code_) {
        code_ = kept;
    }
    // Also when nothing changed: a field that showed a refused character
    // takes the kept text back.
    emit codeChanged();
}

QString EmailLoginModel::resendLabel() const {
    return EmailSignInRules::resendLabel(cooldown_);
}

void EmailLoginModel::sendCode() {
    if (busy_ || !container_) {
        return;
    }
    // Normalized before the check; this form is what is sent and later stored in sentTo_, while
    // email_ keeps the text as typed.
    const QString email = EmailSignInRules::normalizedEmail(email_);
    if (!EmailSignInRules::isValidEmail(email)) {
        emit notice(EmailSignInRules::invalidEmailText());
        return;
    }
    // Set before the coroutine starts, so a second click is turned away by the guard above.
    setBusy(true);
    fireAndForget(runRequestCode(QPointer<EmailLoginModel>(this), email, CodeRequest::first),
                  "e-mail sign-in");
}

QCoro::Task<void> EmailLoginModel::runRequestCode(QPointer<EmailLoginModel> self, QString email,
                                                  CodeRequest request) {
    QPointer<AuthNotifier> auth = &self->container_->notifier(authNotifierProvider);
    std::optional<QString> failure;
    try {
        co_await auth->requestEmailOtp(email);
    } catch (...) {
        failure = emailNoticeOf(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    // Reset on failure as well as on success, or no later resend would get past its guard.
    if (request == CodeRequest::resend) {
        self->resending_ = false;
    }
    if (failure) {
        emit self->notice(*failure);
    } else {
        // The step and the address change only after the request succeeded; a failed first request
        // stays on the e-mail step.
        if (request == CodeRequest::first) {
            self->sentTo_ = email;
            self->codeSent_ = true;
            emit self->stepChanged();
        }
        self->startCooldown();
        emit self->notice(EmailSignInRules::codeSentText());
    }
    if (request == CodeRequest::first) {
        self->setBusy(false);
    }
}

void EmailLoginModel::verify() {
    if (busy_ || !container_) {
        return;
    }
    if (!EmailSignInRules::isValidCode(code_)) {
        emit notice(EmailSignInRules::invalidCodeText());
        return;
    }
    setBusy(true);
    fireAndForget(runVerify(QPointer<EmailLoginModel>(this), sentTo_, code_.trimmed()),
                  "e-mail sign-in");
}

QCoro::Task<void> EmailLoginModel::runVerify(QPointer<EmailLoginModel> self, QString email,
                                             QString code) {
    QPointer<ProviderContainer> container = self->container_;
    QPointer<AuthNotifier> auth = &container->notifier(authNotifierProvider);
    std::optional<QString> failure;
    try {
        co_await auth->verifyEmailOtp(email, code);
    } catch (...) {
        failure = emailNoticeOf(std::current_exception());
    }
    // Both are needed below, the model for its signals and the container for the router, and
    // either can be gone by now.
    if (!self || !container) {
        co_return;
    }
    if (failure) {
        emit self->notice(*failure);
        self->setCode(QString());
    } else {
        container->notifier(appRouterProvider).go(QStringLiteral("/home"));
    }
    // Tested again because the move to "/home" or a slot on the notice can destroy this model.
    if (self) {
        self->setBusy(false);
    }
}

void EmailLoginModel::resend() {
    // resending_ blocks a second request while one is in flight: a resend leaves busy_ false, and
    // the cooldown stays at 0 until the code is sent.
    if (!resendEnabled() || resending_ || !container_ || sentTo_.isEmpty()) {
        return;
    }
    resending_ = true;
    fireAndForget(runRequestCode(QPointer<EmailLoginModel>(this), sentTo_, CodeRequest::resend),
                  "e-mail sign-in");
}

void EmailLoginModel::useDifferentEmail() {
    if (busy_ || !codeSent_) {
        return;
    }
    codeSent_ = false;
    emit stepChanged();
}

void EmailLoginModel::setBusy(bool busy) {
    if (busy != busy_) {
        // resendEnabled() is computed from two fields, so it is compared before and after the
        // change. Example: at cooldown 12 it is false both times and no signal goes out; at
        // cooldown 0, turning busy on takes it from true to false.
        const bool wasEnabled = resendEnabled();
        busy_ = busy;
        emit busyChanged();
        if (wasEnabled != resendEnabled()) {
            emit resendEnabledChanged();
        }
    }
}

void EmailLoginModel::startCooldown() {
    setCooldown(EmailSignInRules::resendCooldownSeconds);
    scheduleTick();
}

void EmailLoginModel::setCooldown(int seconds) {
    seconds = std::max(seconds, 0);
    if (seconds == cooldown_) {
        return;
    }
    const bool wasEnabled = resendEnabled();
    cooldown_ = seconds;
    emit cooldownChanged();
    if (wasEnabled != resendEnabled()) {
        emit resendEnabledChanged();
    }
}

// Each tick is a single shot that books the next. From 60 the first tick gives 59 and the sixtieth
// gives 0, where setCooldown() announces the resend button unless the model is busy, and the chain
// stops.
void EmailLoginModel::scheduleTick() {
    if (!container_ || cooldown_ <= 0) {
        tick_ = Subscription();
        return;
    }
    // The handle ends with this model, and the timer with it.
    tick_ = container_->scheduler().schedule(std::chrono::seconds(1), [this] {
        setCooldown(cooldown_ - 1);
        scheduleTick();
    });
}

}  // namespace velqor
