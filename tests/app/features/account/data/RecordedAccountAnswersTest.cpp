/*
 * Feeds recorded JSON answers through a local fake service into the real API client and checks the
 * values that come out. Each test first queues a recording for one method and path, then runs the
 * client call that requests it, so the queueing must come first. The cases cover two shapes of
 * session answer, a notice, and an e-mail code that is accepted and then refused. Together they
 * pin how present, absent and localized fields are read.
 */
#include <gtest/gtest.h>

#include "features/account/data/WorkerApi.h"
#include "features/account/data/WorkerApiException.h"
#include "support/FakeAccountService.h"
#include "support/FakeSecureStore.h"
#include "support/FakeTimerScheduler.h"
#include "support/RunTask.h"
#include "support/TestFiles.h"

// Account-service answers as they arrive on the wire, served by a loopback
// service and read by the real client (the session, notice and sign-in
// readers behind it).

namespace velqor {
namespace {

using testing::FakeAccountService;
using testing::readAll;
using testing::recordedInput;
using testing::runTask;

// Member order matters: `api` is built last, from the service's address, the scheduler and the
// store declared above it.
class RecordedAccountAnswers : public ::testing::Test {
  protected:
    // The next answer to `method` `path`: the recorded file `name`.
    void serve(const QByteArray& method, const QByteArray& path, const char* name,
               int status = 200) {
        const QByteArray body =
            readAll(recordedInput(QStringLiteral("account/") + QString::fromUtf8(name)));
        // ASSERT returns from this helper only, not from the calling test. With an empty recording
        // nothing is queued, the file name is printed, and the test goes on to its API call.
        ASSERT_FALSE(body.isEmpty()) << name;
        service.answerOnce(method, path, FakeAccountService::json(status, body));
    }

    FakeAccountService service;
    testing::FakeTimerScheduler scheduler;
    // Shared with the token store inside `api`, so a test can look at what the client has written.
    std::shared_ptr<testing::FakeSecureStore> secure = std::make_shared<testing::FakeSecureStore>();
    WorkerApi api{std::make_shared<AccountTokenStore>(secure), service.baseAddress(),
                  WorkerApi::Limits{}, scheduler};
};

TEST_F(RecordedAccountAnswers, ASessionWithASubscriptionAddressAndANotice) {
    serve("POST", "/session/start", "session-start.json");
    const auto session = runTask(api.startSession());

    EXPECT_EQ(session.subUrl, "https://sub.velqor.example/s/k3v9x2m7q1w8");
    // This answer carries a subscription address and no single server link; the next test has the
    // reverse. The one that is absent reads as nullopt, not as an empty string.
    EXPECT_EQ(session.vless, std::nullopt);
    EXPECT_FALSE(session.config.fakeDnsDefault);
    EXPECT_EQ(session.smartProxyDomains,
              QStringList({"example-video.com", "news.example", "chat.example"}));
    EXPECT_EQ(session.blockedDomains, QStringList({"ads.example", "tracker.example"}));
    EXPECT_EQ(session.blockedPlatforms, QStringList({"ios"}));
    EXPECT_EQ(session.testSites.sites,
              QStringList({"https://www.example.com/", "https://video.example/check"}));
    EXPECT_EQ(session.testSites.ipCheckUrl, "https://ip.velqor.example/json");
    EXPECT_FALSE(session.testSites.iosReviewMode);
    ASSERT_TRUE(session.notice.has_value());
    EXPECT_EQ(session.notice->id, "2026-12-maintenance");
    EXPECT_EQ(session.notice->severity, "warning");
    EXPECT_EQ(session.notice->url, "https://status.velqor.example/incidents/2026-12-20");
    EXPECT_TRUE(session.notice->message.startsWith("Servers in Frankfurt restart"));
    // Asking for "fa" must pick the Persian text; the check below makes sure that text is really
    // there, since two empty strings would also compare equal.
    EXPECT_EQ(session.notice->messageFor("fa"), session.notice->messageFa);
    EXPECT_TRUE(session.notice->messageFa.startsWith(QString::fromUtf8("سرورهای فرانکفورت")));
}

TEST_F(RecordedAccountAnswers, ASessionWithOneServerLink) {
    serve("POST", "/session/start", "session-start-vless.json");
    const auto session = runTask(api.startSession());

    ASSERT_TRUE(session.vless.has_value());
    EXPECT_TRUE(session.vless->startsWith(
        "vless://5d2e8f1a-3b4c-4d6e-9f0a-1b2c3d4e5f6a@edge-2.velqor.example:443?"));
    // The `%20` stays encoded: the link is handed on as text, without decoding its name part.
    EXPECT_TRUE(session.vless->endsWith("#Velqor%20Free"));
    EXPECT_EQ(session.subUrl, std::nullopt);
    EXPECT_TRUE(session.config.fakeDnsDefault);
    EXPECT_EQ(session.notice, std::nullopt);
    // Lists without entries come out empty, while the platforms below equal the built-in default.
    // Comparing with defaultBlockedPlatforms() keeps the test valid if that default changes.
    EXPECT_TRUE(session.smartProxyDomains.isEmpty());
    EXPECT_TRUE(session.blockedDomains.isEmpty());
    EXPECT_EQ(session.blockedPlatforms, SessionState::defaultBlockedPlatforms());
    EXPECT_EQ(session.testSites.sites, QStringList({"https://www.example.com/"}));
}

TEST_F(RecordedAccountAnswers, ANoticeAnswer) {
    serve("GET", "/notice", "notice.json");
    const auto notice = runTask(api.getNotice());

    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->id, "2026-12-new-locations");
    EXPECT_EQ(notice->message, "New locations: Warsaw and Stockholm.");
    EXPECT_EQ(notice->messageFor("fa"),
              QString::fromUtf8("مکان‌های جدید: ورشو و استکهلم."));
    EXPECT_EQ(notice->severity, "info");
    // A notice without a link has an empty `url`, unlike the session's optional addresses.
    EXPECT_EQ(notice->url, "");
    // Only the length of the hash is pinned, so rewording the recording does not break this line.
    EXPECT_EQ(notice->contentHash().size(), 64);
}

TEST_F(RecordedAccountAnswers, ACodeCheckThatSucceedsAndOneThatIsRefused) {
    serve("POST", "/auth/email/verify", "auth-verify.json");
    const auto signedIn = runTask(api.verifyEmailOtp("reader@mail.example", "482913"));
    EXPECT_EQ(signedIn.email, "reader@mail.example");
    // The two literals join into one string, so the whole token is compared and must arrive
    // unaltered.
    EXPECT_EQ(signedIn.jwt,
              "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiJleGFtcGxlLXVzZXIiLCJleHAiOjE3OTg3Nj"
              "E2MDB9.bWFkZS11cC1zaWduYXR1cmUtZm9yLXRlc3Rz");

    // The service's "error" text wins over its "message".
    serve("POST", "/auth/email/verify", "error-invalid-code.json", 401);
    try {
        runTask(api.verifyEmailOtp("reader@mail.example", "000000"));
        // Without this line a call that returned normally would skip the catch block and pass
        // unnoticed. It is non-fatal, so the store check below still runs.
        ADD_FAILURE() << "a refused code must fail the call";
    } catch (const WorkerApiException& refused) {
        EXPECT_EQ(refused.statusCode(), 401);
        EXPECT_EQ(refused.message(), "Invalid or expired code");
    }
    // Holds after the accepted code as well as the refused one: verifyEmailOtp() hands the token
    // to its caller and leaves the secure store untouched.
    EXPECT_TRUE(secure->values.isEmpty());
}

}  // namespace
}  // namespace velqor
