/*
 * Takes the e-mail sign-in model through its two steps, asking for a code and verifying it, and
 * checks what it sends, announces, stores and logs. Answers from the fake service arrive through
 * the event loop, so tests wait for them, while the resend countdown moves only when the clock is
 * advanced. Sending and verifying set busy, which is what idle() waits on; resending does not, so
 * it needs another sign of completion.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/router/AppRouterProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/account/notifier/AuthNotifierProvider.h"
#include "features/account/widget/EmailLoginModel.h"
#include "support/AccountServiceOverride.h"
#include "support/EventLoop.h"
#include "support/FakeAccountService.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeTimerScheduler.h"
#include "support/RunTask.h"
#include "support/ScopedLogRecorder.h"

namespace velqor {
namespace {

using namespace std::chrono_literals;
using testing::FakeAccountService;
using testing::processEventsUntil;

// The e-mail view's rules over the fake account service and a clock moved
// by hand.
class EmailLoginModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The stored sign-in is read to its end before the model is attached, so the tests start
        // from a settled signed-out state.
        testing::runTask(container.future(authNotifierProvider));
        model.attach(container);
        // Only prepares an answer. No request is sent during set-up, which the test for invalid
        // input relies on when it expects none at all.
        service.answer("POST", "/auth/email/request", FakeAccountService::json(200, "{}"));
    }

    QStringList noticeTexts() const {
        QStringList texts;
        // Each spy entry is the argument list of one emission, and the first argument is the text.
        for (const auto& call : notices) {
            texts << call.first().toString();
        }
        return texts;
    }
    bool idle() {
        return processEventsUntil([&] { return !model.busy(); });
    }
    void codeSentTo(const QString& typed) {
        model.setEmail(typed);
        model.sendCode();
        // Checked before any event runs, because sendCode sets busy within the call. Without this,
        // idle() would pass at once even if nothing had been sent.
        ASSERT_TRUE(model.busy());
        ASSERT_TRUE(idle());
        ASSERT_TRUE(model.codeSent());
    }

    // The container takes the platform and the clock, so both come before it. The model comes
    // after, so it is destroyed while the container and the clock behind its countdown still
    // exist.
    FakeAccountService service;
    testing::AccountServiceOverride serviceOverride{service.baseAddress()};
    testing::FakePlatformRegistry platform;
    testing::FakeTimerScheduler clock;
    ProviderContainer container{{platform.override()}, {}, &clock};
    EmailLoginModel model;
    QSignalSpy notices{&model, &EmailLoginModel::notice};
};

TEST_F(EmailLoginModelTest, SendsTheTrimmedLowerCasedAddressAndShowsItInTheCodeStep) {
    codeSentTo(QStringLiteral("  User@Example.COM "));
    const auto requests = service.requestsTo("/auth/email/request");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().body, R"({"email":"user@example.com"})");
    EXPECT_FALSE(requests.first().hasHeader("Authorization"));
    // The cleaned address is also the one kept for display, so the code step names exactly what
    // the service was sent.
    EXPECT_EQ(model.sentTo(), "user@example.com");
    EXPECT_EQ(noticeTexts(), QStringList{"Code sent. Check your inbox (and spam)."});
}

TEST_F(EmailLoginModelTest, InvalidInputNeverReachesTheService) {
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* notice;
    };
    const Case cases[] = {
        {"an address without a dot after the @",
         [&] {
             model.setEmail(QStringLiteral("a@b"));
             model.sendCode();
         },
         "Please enter a valid email address."},
        {"five digits",
         [&] {
             model.setCode(QStringLiteral("12345"));
             model.verify();
         },
         "Enter the 6-digit code."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so that only the notice of this action is compared.
        notices.clear();
        c.act();
        EXPECT_FALSE(model.busy());
        EXPECT_EQ(noticeTexts(), QStringList{QString::fromUtf8(c.notice)});
    }
    EXPECT_TRUE(service.requests().isEmpty());
    // The field keeps digits only, six at most.
    model.setCode(QStringLiteral("12a4567890"));
    // Filtering comes before cutting: without the letter the input is 124567890, and its first six
    // digits are 124567. Cutting first would leave only 12456.
    EXPECT_EQ(model.code(), "124567");
}

TEST_F(EmailLoginModelTest, ResendWaitsSixtySecondsOnTheClock) {
    QSignalSpy enabled(&model, &EmailLoginModel::resendEnabledChanged);
    EXPECT_EQ(model.resendLabel(), "Resend code");
    codeSentTo(QStringLiteral("user@example.com"));
    EXPECT_EQ(model.cooldown(), 60);
    EXPECT_EQ(model.resendLabel(), "Resend code in 60s");
    EXPECT_FALSE(model.resendEnabled());

    // The countdown drops by one a second: 60 becomes 59, another 58 seconds leave 1, and the last
    // second brings 0 and enables resend.
    clock.advance(1s);
    EXPECT_EQ(model.resendLabel(), "Resend code in 59s");
    model.resend();  // not offered yet: nothing
    clock.advance(58s);
    EXPECT_EQ(model.resendLabel(), "Resend code in 1s");
    EXPECT_FALSE(model.resendEnabled());
    clock.advance(1s);
    EXPECT_EQ(model.resendLabel(), "Resend code");
    EXPECT_TRUE(model.resendEnabled());
    EXPECT_EQ(clock.pendingCount(), 0u) << "the timer stops at 0";
    clock.advance(5s);
    EXPECT_EQ(model.cooldown(), 0) << "never below 0";
    // Still the single request from codeSentTo: the resend at 59 seconds was dropped, not put off
    // until the countdown ended.
    EXPECT_EQ(service.requestsTo("/auth/email/request").size(), 1);

    // Not while a verification runs.
    service.answer("POST", "/auth/email/verify", FakeAccountService::silence());
    model.setCode(QStringLiteral("123456"));
    model.verify();
    // The service stays silent, so the verification remains open and busy holds. The countdown is
    // already at 0, so it is the verification alone that keeps resend off.
    EXPECT_TRUE(model.busy());
    EXPECT_FALSE(model.resendEnabled());
    model.resend();
    EXPECT_EQ(service.requestsTo("/auth/email/request").size(), 1);
}

TEST_F(EmailLoginModelTest, ResendAsksAgainAndRestartsTheCooldown) {
    codeSentTo(QStringLiteral("user@example.com"));
    // Runs the countdown out; before that, resend does nothing.
    clock.advance(60s);
    notices.clear();
    model.resend();
    EXPECT_FALSE(model.busy()) << "resend does not set busy";
    // As busy is not set, idle() would return at once. The cooldown going from 0 back to 60 is the
    // sign that the request was accepted.
    ASSERT_TRUE(processEventsUntil([&] { return model.cooldown() == 60; }));
    EXPECT_EQ(service.requestsTo("/auth/email/request").size(), 2);
    EXPECT_EQ(service.requestsTo("/auth/email/request").last().body,
              R"({"email":"user@example.com"})");
    EXPECT_EQ(noticeTexts(), QStringList{"Code sent. Check your inbox (and spam)."});
}

TEST_F(EmailLoginModelTest, AVerifiedCodeStoresTheSignInAndGoesHome) {
    codeSentTo(QStringLiteral("user@example.com"));
    // The answer names another address than the one typed, so the check on user_email shows that
    // the service's address is the one stored.
    service.answer("POST", "/auth/email/verify",
                   FakeAccountService::json(200, R"({"token":"T9","email":"srv@example.com"})"));
    model.setCode(QStringLiteral("123456"));
    model.verify();
    ASSERT_TRUE(idle());
    const auto verify = service.requestsTo("/auth/email/verify");
    ASSERT_EQ(verify.size(), 1);
    EXPECT_EQ(verify.first().body, R"({"email":"user@example.com","code":"123456"})");
    EXPECT_EQ(platform.secure->values.value("jwt_token"), "T9");
    EXPECT_EQ(platform.secure->values.value("user_email"), "srv@example.com");
    EXPECT_TRUE(container.notifier(authNotifierProvider).isSignedIn());
    EXPECT_EQ(container.notifier(appRouterProvider).location(), "/home");
}

TEST_F(EmailLoginModelTest, ARejectedCodeIsEmptiedAndTheCodeStepStays) {
    codeSentTo(QStringLiteral("user@example.com"));
    // Drops the notice about the sent code, so only the failure is compared below.
    notices.clear();
    service.answer("POST", "/auth/email/verify",
                   FakeAccountService::json(401, R"({"message":"bad code"})"));
    testing::ScopedLogRecorder log;
    model.setCode(QStringLiteral("123456"));
    model.verify();
    ASSERT_TRUE(idle());
    // The service's message only; the class name and status in the log.
    EXPECT_EQ(noticeTexts(), QStringList{"Sign-in failed: bad code"});
    EXPECT_EQ(log.messages(QStringLiteral("EmailLoginView")),
              QStringList{"e-mail sign-in failed: WorkerApiException(401): bad code"});
    // Only the typed code is lost. The step and the address stay, so another code can be entered
    // without asking for a new e-mail.
    EXPECT_EQ(model.code(), "");
    EXPECT_TRUE(model.codeSent());
    EXPECT_EQ(model.sentTo(), "user@example.com");
    EXPECT_FALSE(platform.secure->values.contains("jwt_token"));
    EXPECT_FALSE(container.notifier(authNotifierProvider).isSignedIn());

    // "Use a different email" goes back with the typed address kept.
    model.useDifferentEmail();
    EXPECT_FALSE(model.codeSent());
    EXPECT_EQ(model.email(), "user@example.com");
}

TEST_F(EmailLoginModelTest, TheCooldownEndsWithTheView) {
    // A separate model, since the fixture's own lives until the test is over. That one has sent no
    // code, so the pending timer counted below belongs to this view.
    auto view = std::make_unique<EmailLoginModel>();
    view->attach(container);
    view->setEmail(QStringLiteral("user@example.com"));
    view->sendCode();
    ASSERT_TRUE(processEventsUntil([&] { return view->codeSent(); }));
    EXPECT_EQ(clock.pendingCount(), 1u);
    // The clock outlives the view, so a timer left pending would later call into a destroyed
    // model.
    view.reset();
    EXPECT_EQ(clock.pendingCount(), 0u);
}

}  // namespace
}  // namespace velqor
