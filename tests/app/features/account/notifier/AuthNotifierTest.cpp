/*
 * Runs the sign-in notifier against loopback servers: an account service, a token server for
 * Google, and a simulated browser that returns to the sign-in listener. A browser sign-in follows
 * a fixed path: start the task, let comeBack() answer the launched page, wait for the pause before
 * the exchange, advance the fake clock, then collect the result. The secure store belongs to the
 * fixture rather than the container, so a new container reads what an earlier one stored. Results
 * are checked in the provider's state, the store, the requests received and the log.
 */
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QRegularExpression>

#include "core/error/AnyErrorException.h"
#include "core/state/ProviderContainer.h"
#include "core/state/ProviderLogObserver.h"
#include "features/account/data/AppleAuthException.h"
#include "features/account/data/DesktopGoogleAuthProvider.h"
#include "features/account/data/MicrosoftAuthProvider.h"
#include "features/account/data/RedirectSignIn.h"
#include "features/account/data/WorkerApiException.h"
#include "features/account/data/WorkerApiProvider.h"
#include "features/account/notifier/AuthNotifierProvider.h"
#include "features/account/notifier/SessionExpiredNoticeProvider.h"
#include "features/account/widget/LoginPageModel.h"
#include "support/AccountServiceOverride.h"
#include "support/EventLoop.h"
#include "support/FakeAccountService.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeTimerScheduler.h"
#include "support/FakeUrlLauncher.h"
#include "support/LoopbackBrowser.h"
#include "support/LoopbackHttpServer.h"
#include "support/PendingTask.h"
#include "support/RunTask.h"
#include "support/ScopedLogRecorder.h"

namespace velqor {
namespace {

using namespace std::chrono_literals;
using testing::FakeAccountService;
using testing::LoopbackBrowser;
using testing::PendingTask;
using testing::processEventsUntil;
using testing::runTask;

const QByteArray kExchangePath = "/auth/microsoft/exchange";
const QString kGoogleSecret = QStringLiteral("google-secret-5d1c");

// The provider observer's lines while it lives.
QStringList* observedLines = nullptr;
// Held globally, like the list above it, because a Qt message handler is a plain function and
// cannot carry state of its own.
QtMessageHandler previousMessageHandler = nullptr;

// Takes the provider lines for itself while a list is set, and passes everything else on, so that
// other log output is unaffected while the handler is installed.
void observeProviderLines(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (observedLines && context.category && QByteArray(context.category) == "velqor.providers") {
        observedLines->append(message);
    } else if (previousMessageHandler) {
        previousMessageHandler(type, context, message);
    }
}

class AuthNotifierTest : public ::testing::Test {
  protected:
    void SetUp() override { platform.registry.publish<platform::UrlLauncher>(launcher); }

    // Microsoft and Google get test clients and the fake clock, with Google's token address
    // pointing at the local server's port. Apple and e-mail sign-in need no override here, since
    // they go through the account service address that the fixture replaces. Calling this again
    // over the same store behaves like an app restart.
    std::unique_ptr<ProviderContainer> makeContainer() {
        return std::make_unique<ProviderContainer>(
            std::vector<Override>{
                platform.override(),
                microsoftAuthProvider.overrideWithValue(std::make_shared<MicrosoftAuth>(
                    MicrosoftAuth::Settings{QStringLiteral("ms-client"),
                                            QUrl(QStringLiteral("https://login.example"))},
                    launcher, clock)),
                desktopGoogleAuthProvider.overrideWithValue(std::make_shared<DesktopGoogleAuth>(
                    DesktopGoogleAuth::Settings{
                        QStringLiteral("google-client"), kGoogleSecret,
                        QUrl(QStringLiteral("https://accounts.example")),
                        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(tokenServer.port()))},
                    launcher, clock))},
            std::vector<ProviderObserver*>{&observer}, &clock);
    }

    AuthNotifier& auth() { return container->notifier(authNotifierProvider); }
    AccountAuth built() { return runTask(container->future(authNotifierProvider)); }
    // Dereferences the value, so the provider must have been built first; built() does that.
    AccountAuth state() { return *container->read(authNotifierProvider).value(); }
    bool notice() { return container->read(sessionExpiredNoticeProvider); }
    // Without an e-mail the key stays absent, which is different from storing an empty text.
    void store(const QString& token, const std::optional<QString>& email) {
        platform.secure->values.insert(QStringLiteral("jwt_token"), token);
        if (email) {
            platform.secure->values.insert(QStringLiteral("user_email"), *email);
        }
    }

    // Waits for the browser to be sent to the sign-in page, then comes back
    // to the listener with `query` ("{state}" is the state sent).
    QUrl comeBack(QByteArray query) {
        // An address left from an earlier sign-in would satisfy this wait at once and be answered
        // in place of the new one. Tests that sign in twice clear the list in between.
        EXPECT_TRUE(processEventsUntil([&] { return !launcher->launched.isEmpty(); }));
        const QUrl url = launcher->launched.last();
        QString redirect;
        QString state;
        // The helper reads a request target, so the query gets a "/?" in front. The return address
        // is called "redirect_uri" by some sign-in pages and "redirect" by the Apple one.
        for (const auto& [name, value] :
             RedirectSignIn::queryOf("/?" + url.query(QUrl::FullyEncoded).toLatin1())) {
            if (name == "redirect_uri" || name == "redirect") {
                redirect = value;
            } else if (name == "state") {
                state = value;
            }
        }
        // A query without the placeholder goes out without a state, which is how a test plays an
        // out-of-order callback.
        query.replace("{state}", state.toLatin1());
        lastState = state;
        lastPort = static_cast<quint16>(QUrl(redirect).port());
        // The listener answers 200 even for a callback it rejects, so this shows only that the
        // page was served, not that the sign-in was accepted.
        EXPECT_EQ(LoopbackBrowser::get(lastPort, "/?" + query).status, 200);
        return url;
    }

    // Waits until exactly one timer is pending: the next pause.
    bool pausing() {
        return processEventsUntil([&] { return clock.pendingCount() == 1; });
    }

    // Counts finished attempts by their log line. Requests at the server cannot be used for this,
    // as one attempt may send its request twice when the connection is reset.
    int exchangeFailureLines(const testing::ScopedLogRecorder& log) {
        return log.messages(QStringLiteral("WorkerApi"))
            .filter(
                QRegularExpression(QStringLiteral("^\\[POST /auth/microsoft/exchange\\] failed")))
            .size();
    }

    FakeAccountService service;
    // Takes its address from the service, which therefore has to be declared before it.
    testing::AccountServiceOverride serviceOverride{service.baseAddress()};
    testing::FakePlatformRegistry platform;
    std::shared_ptr<testing::FakeUrlLauncher> launcher =
        std::make_shared<testing::FakeUrlLauncher>();
    testing::FakeTimerScheduler clock;
    testing::LoopbackHttpServer::Reply tokenReply{
        200, {{"Content-Type", "application/json"}}, R"({"id_token":"google-id-token-42"})"};
    // The reply is looked up at each request, so a test can change tokenReply after the server is
    // running.
    testing::LoopbackHttpServer tokenServer{
        [this](const testing::LoopbackHttpServer::Request&) { return tokenReply; }};
    ProviderLogObserver observer;
    // Built by an initializer that uses the platform, launcher, clock, token server and observer,
    // so it must stay below all of them. Being declared late also means it is destroyed before
    // them.
    std::unique_ptr<ProviderContainer> container = makeContainer();
    QString lastState;
    quint16 lastPort = 0;
};

TEST_F(AuthNotifierTest, BuildReadsTheTokenStore) {
    struct Case {
        const char* name;
        QHash<QString, QString> stored;
        QSet<QString> unreadable;
        AccountAuth expected;
        QStringList left;
    };
    // In the last row the token exists but can't be read: the build counts as signed out and
    // removes that token, while the e-mail stays in the store.
    const Case cases[] = {
        {"nothing stored", {}, {}, AccountAuth::signedOut(), {}},
        {"token without e-mail",
         {{"jwt_token", "T1"}},
         {},
         AccountAuth::signedInAs(""),
         {"jwt_token"}},
        {"token and e-mail",
         {{"jwt_token", "T1"}, {"user_email", "u@example.com"}},
         {},
         AccountAuth::signedInAs("u@example.com"),
         {"jwt_token", "user_email"}},
        {"unreadable token",
         {{"jwt_token", "T1"}, {"user_email", "u@example.com"}},
         {"jwt_token"},
         AccountAuth::signedOut(),
         {"user_email"}},
    };
    for (const auto& [name, stored, unreadable, expected, left] : cases) {
        platform.secure->values = stored;
        platform.secure->failReads = unreadable;
        // A new container makes the provider build again and read this row's store.
        container = makeContainer();
        EXPECT_EQ(built(), expected) << name;
        QStringList keys = platform.secure->values.keys();
        // The hash gives its keys in no fixed order.
        keys.sort();
        EXPECT_EQ(keys, left) << name;
    }
}

TEST_F(AuthNotifierTest, MicrosoftExchangeWithoutAnAnswerIsTriedFourTimesThenFails) {
    testing::ScopedLogRecorder log;
    service.answer("POST", kExchangePath, FakeAccountService::reset());
    EXPECT_EQ(built(), AccountAuth::signedOut());
    PendingTask signIn(auth().signInWithMicrosoft());
    comeBack("code=ms-code-1&state={state}");

    qsizetype seen = 0;
    int attempts = 0;
    // A pause comes before each attempt, the first included, so the attempts fall at 500, 1200,
    // 2600 and 4700 ms. One millisecond before each, the timer is still pending and no new request
    // has arrived.
    for (const auto pause : {500ms, 700ms, 1400ms, 2100ms}) {
        ASSERT_TRUE(pausing()) << pause.count();
        clock.advance(pause - 1ms);
        EXPECT_EQ(clock.pendingCount(), 1u) << pause.count();
        EXPECT_EQ(service.requestsTo(kExchangePath).size(), seen) << pause.count();
        clock.advance(1ms);
        ++attempts;
        // The failure line marks the end of an attempt. Waiting for it keeps the next round from
        // looking for a pause that has not been set yet.
        ASSERT_TRUE(processEventsUntil([&] { return exchangeFailureLines(log) == attempts; }))
            << pause.count();
        // Greater rather than one more, because of the repeated request after a reset.
        EXPECT_GT(service.requestsTo(kExchangePath).size(), seen);
        seen = service.requestsTo(kExchangePath).size();
    }
    const auto failure = signIn.failure<WorkerApiException>();
    ASSERT_TRUE(failure);
    // No status means that no answer arrived, and the message is then the general one instead of a
    // text from the service.
    EXPECT_EQ(failure->statusCode(), std::nullopt);
    EXPECT_EQ(failure->message(), "Sign-in failed");
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_EQ(exchangeFailureLines(log), 4);
    for (const auto& request : service.requestsTo(kExchangePath)) {
        EXPECT_TRUE(request.body.startsWith(R"({"code":"ms-code-1","code_verifier":")"));
        EXPECT_TRUE(request.body.contains(R"("redirect_uri":"http://localhost:)"));
    }
    EXPECT_EQ(state(), AccountAuth::signedOut());
    EXPECT_TRUE(platform.secure->values.isEmpty());
}

// An answer with a status is final: the code was received and refused, so one request is made, no
// further pause is set, and the message comes from the "error" field of the body.
TEST_F(AuthNotifierTest, MicrosoftExchangeWithAStatusIsNotTriedAgain) {
    service.answer("POST", kExchangePath, FakeAccountService::json(400, R"({"error":"bad code"})"));
    built();
    PendingTask signIn(auth().signInWithMicrosoft());
    comeBack("code=ms-code-2&state={state}");
    ASSERT_TRUE(pausing());
    clock.advance(499ms);
    EXPECT_TRUE(service.requestsTo(kExchangePath).isEmpty());
    clock.advance(1ms);

    const auto failure = signIn.failure<WorkerApiException>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->statusCode(), 400);
    EXPECT_EQ(failure->message(), "bad code");
    EXPECT_EQ(service.requestsTo(kExchangePath).size(), 1);
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_EQ(state(), AccountAuth::signedOut());
}

TEST_F(AuthNotifierTest, MicrosoftExchangeSucceedsOnALaterAttemptWithTheSameCode) {
    // The network layer itself sends a reset request once more.
    service.answerOnce("POST", kExchangePath, FakeAccountService::reset());
    service.answerOnce("POST", kExchangePath, FakeAccountService::reset());
    service.answer("POST", kExchangePath,
                   FakeAccountService::json(200, R"({"token":"T5","email":"ms@example.com"})"));
    built();
    PendingTask signIn(auth().signInWithMicrosoft());
    comeBack("code=ms-code-3&state={state}");
    ASSERT_TRUE(pausing());
    clock.advance(500ms);
    ASSERT_TRUE(pausing());
    clock.advance(700ms);
    ASSERT_TRUE(signIn.get());

    const auto requests = service.requestsTo(kExchangePath);
    ASSERT_GE(requests.size(), 2);
    // The bodies are compared whole, so the code, the verifier and the redirect address must all
    // be the same on a later attempt.
    EXPECT_EQ(requests.first().body, requests.last().body);
    EXPECT_EQ(platform.secure->values.value("jwt_token"), "T5");
    EXPECT_EQ(platform.secure->values.value("user_email"), "ms@example.com");
    EXPECT_EQ(state(), AccountAuth::signedInAs("ms@example.com"));
}

TEST_F(AuthNotifierTest, AppleCancelEndsQuietlyAndAppleCodeIsRedeemed) {
    built();
    // A cancel that carries the right state ends the task without a failure, with no timer left
    // and nothing sent to the service.
    PendingTask cancelled(auth().signInWithApple());
    const QUrl url = comeBack("error=user_cancelled_authorize&state={state}");
    EXPECT_TRUE(url.toString(QUrl::FullyEncoded)
                    .startsWith(service.baseAddress().toString() + "/auth/apple/start?redirect="));
    EXPECT_TRUE(cancelled.get());
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(state(), AccountAuth::signedOut());

    // Out of order is a failure, even for a cancel: the listener answers it
    // with the failure page and waits for the real callback until its limit.
    launcher->launched.clear();
    PendingTask outOfOrder(auth().signInWithApple());
    comeBack("error=user_cancelled_authorize");
    // Runs out the listener's limit. The failure that results is not marked as cancelled, so it is
    // distinct from the user backing out.
    clock.advance(180s);
    const auto failure = outOfOrder.failure<AppleAuthException>();
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->cancelled());
    EXPECT_TRUE(service.requests().isEmpty());

    service.answer("POST", "/auth/redeem",
                   FakeAccountService::json(200, R"({"token":"T7","email":"apple@example.com"})"));
    launcher->launched.clear();
    PendingTask signIn(auth().signInWithApple());
    comeBack("code=apple-code&state={state}");
    ASSERT_TRUE(pausing());
    // The Apple code, too, is redeemed only after the 500 ms pause.
    clock.advance(500ms);
    ASSERT_TRUE(signIn.get());
    EXPECT_EQ(service.requestsTo("/auth/redeem").first().body, R"({"code":"apple-code"})");
    EXPECT_EQ(state(), AccountAuth::signedInAs("apple@example.com"));
}

TEST_F(AuthNotifierTest, EmailCodeSignsInWithTheAddressTheServiceAnswered) {
    service.answer("POST", "/auth/email/request", FakeAccountService::json(200, "{}"));
    service.answer("POST", "/auth/email/verify",
                   FakeAccountService::json(200, R"({"token":"T9","email":"srv@example.com"})"));
    built();
    // Requesting a code sends the mail request only and leaves the state signed out.
    runTask(auth().requestEmailOtp("typed@example.com"));
    EXPECT_EQ(state(), AccountAuth::signedOut());

    // The typed and answered addresses differ on purpose: the typed one goes into the request,
    // while the answered one is stored and shown.
    runTask(auth().verifyEmailOtp("typed@example.com", "123456"));
    EXPECT_EQ(service.requestsTo("/auth/email/verify").first().body,
              R"({"email":"typed@example.com","code":"123456"})");
    EXPECT_EQ(platform.secure->values.value("jwt_token"), "T9");
    EXPECT_EQ(platform.secure->values.value("user_email"), "srv@example.com");
    EXPECT_EQ(state(), AccountAuth::signedInAs("srv@example.com"));
    EXPECT_TRUE(auth().isSignedIn());
    EXPECT_EQ(auth().email(), "srv@example.com");
}

// Failures are thrown to the caller and do not turn the provider's state into an error. The state
// follows the store: it changes only after the token has been written or removed, so a refusing
// keychain leaves it as it was in both directions.
TEST_F(AuthNotifierTest, FailuresReachTheCallerAndLeaveTheState) {
    service.answer("POST", "/auth/email/request",
                   FakeAccountService::json(429, R"({"error":"slow down"})"));
    service.answer("POST", "/auth/email/verify",
                   FakeAccountService::json(200, R"({"token":"T9","email":"srv@example.com"})"));
    built();
    EXPECT_THROW(runTask(auth().requestEmailOtp("typed@example.com")), WorkerApiException);

    // The keychain refuses the token: still signed out.
    platform.secure->failWrites = true;
    // The service accepts the code here, so the exception can come only from storing the token.
    EXPECT_THROW(runTask(auth().verifyEmailOtp("typed@example.com", "1")), AnyErrorException);
    EXPECT_EQ(state(), AccountAuth::signedOut());
    EXPECT_FALSE(container->read(authNotifierProvider).hasError());

    // Signed in, the keychain refuses to forget: still signed in.
    platform.secure->failWrites = false;
    runTask(auth().verifyEmailOtp("typed@example.com", "1"));
    platform.secure->failWrites = true;
    EXPECT_THROW(runTask(auth().signOut()), AnyErrorException);
    EXPECT_EQ(state(), AccountAuth::signedInAs("srv@example.com"));
}

TEST_F(AuthNotifierTest, ARejectedTokenSignsOutOnceWithTheNotice) {
    testing::ScopedLogRecorder log;
    built();
    // Signed out: an expiry changes nothing and says nothing.
    auth().handleSessionExpired();
    EXPECT_FALSE(notice());
    EXPECT_TRUE(log.messages(QStringLiteral("AuthNotifier")).isEmpty());

    store("T1", "u@example.com");
    container = makeContainer();
    EXPECT_EQ(built(), AccountAuth::signedInAs("u@example.com"));
    service.answer("POST", "/session/start", FakeAccountService::json(401, "{}"));
    const auto api = container->read(workerApiProvider);
    // Both requests are under way before either result is awaited, so two 401 answers meet one
    // signed-in state. Both callers get their failure, but only the first answer signs out; by the
    // second there is nothing left to end, hence the single log line.
    PendingTask first(api->startSession());
    PendingTask second(api->startSession());
    const auto firstFailure = first.failure<WorkerApiException>();
    const auto secondFailure = second.failure<WorkerApiException>();
    ASSERT_TRUE(firstFailure && secondFailure);
    EXPECT_EQ(firstFailure->statusCode(), 401);
    EXPECT_EQ(secondFailure->statusCode(), 401);

    EXPECT_EQ(state(), AccountAuth::signedOut());
    EXPECT_TRUE(notice());
    EXPECT_TRUE(platform.secure->values.isEmpty());
    EXPECT_EQ(log.messages(QStringLiteral("AuthNotifier"))
                  .count(QStringLiteral("worker rejected the session token, signing out")),
              1);
    EXPECT_EQ(log.messages(QStringLiteral("AuthNotifier")).size(), 1);

    // The next sign-in clears the notice; signing out does not raise it.
    service.answer("POST", "/auth/email/verify",
                   FakeAccountService::json(200, R"({"token":"T2","email":"u@example.com"})"));
    // The cleared notice is checked right after signing in, before the sign-out, so that the two
    // effects are not mixed up.
    runTask(auth().verifyEmailOtp("u@example.com", "1"));
    EXPECT_FALSE(notice());
    runTask(auth().signOut());
    EXPECT_FALSE(notice());
    EXPECT_EQ(state(), AccountAuth::signedOut());
    EXPECT_TRUE(platform.secure->values.isEmpty());
}

TEST_F(AuthNotifierTest, GoogleSignInLeavesNoSecretInTheLogOrTheObserverLines) {
    QStringList lines;
    observedLines = &lines;
    // Debug output of this category has to be on, or there would be no provider lines to search.
    QLoggingCategory::setFilterRules(QStringLiteral("velqor.providers.debug=true"));
    previousMessageHandler = qInstallMessageHandler(observeProviderLines);
    testing::ScopedLogRecorder log;

    service.answer(
        "POST", "/auth/social",
        FakeAccountService::json(200, R"({"token":"JWT-g1","email":"person@example.com"})"));
    built();
    PendingTask signIn(auth().signInWithGoogle());
    comeBack("code=google-code-8&state={state}");
    // Only waits; the outcome is asserted further down, once the global handler has been put back.
    const bool finished = signIn.wait();

    // Restored before the first ASSERT. A failed ASSERT leaves the test at once, and the handler
    // would go on writing to a list that no longer exists.
    qInstallMessageHandler(previousMessageHandler);
    QLoggingCategory::setFilterRules(QString());
    observedLines = nullptr;

    ASSERT_TRUE(finished);
    ASSERT_TRUE(signIn.get());
    // The account service receives the identity token from the token server, not the code from the
    // browser.
    EXPECT_EQ(service.requestsTo("/auth/social").first().body,
              R"({"provider":"google","token":"google-id-token-42"})");
    EXPECT_EQ(state(), AccountAuth::signedInAs("person@example.com"));
    ASSERT_EQ(tokenServer.requests.size(), 1);
    const QString verifier = QRegularExpression(QStringLiteral("code_verifier=([^&]*)"))
                                 .match(QString::fromLatin1(tokenServer.requests.first().body))
                                 .captured(1);
    // The length shows that the pattern really found a verifier. The same goes for the state
    // below: an empty text would match every line in the search.
    ASSERT_EQ(verifier.size(), 64);

    QStringList everything = lines;
    for (const auto& record : log.records()) {
        // Error texts are searched as well as messages, since a secret could be carried by either.
        everything << record.message << (record.error ? record.error->text : QString());
    }
    // Guards against an empty success: with no provider lines recorded, the search below would
    // prove nothing about them.
    EXPECT_FALSE(lines.filter("authNotifierProvider").isEmpty());
    ASSERT_EQ(lastState.size(), 24);
    for (const QString& secret :
         {kGoogleSecret, QStringLiteral("google-code-8"), verifier, lastState,
          QStringLiteral("google-id-token-42"), QStringLiteral("JWT-g1"),
          QStringLiteral("person@example.com"), QStringLiteral("127.0.0.1:%1").arg(lastPort)}) {
        EXPECT_TRUE(everything.filter(secret).isEmpty()) << secret.toStdString();
    }
}

// The sign-in page closed while Google's code exchange waits for an answer
// that never comes: the exchange still ends at its limit (where it lets go
// of its own network access manager), the flow ends without the page, and
// nothing signs in.
TEST_F(AuthNotifierTest, AGoogleExchangeThatEndsAfterItsPageClosedTouchesNothing) {
    testing::ScopedLogRecorder log;
    // Takes effect for the request this sign-in will make, as the server reads the reply at that
    // moment.
    tokenReply = testing::LoopbackHttpServer::Reply::hang();
    built();
    auto page = std::make_unique<LoginPageModel>();
    page->attach(*container);
    page->signIn(QStringLiteral("google"));
    comeBack("code=google-code-8&state={state}");
    // The page is closed only after the token request has arrived, so the exchange is certain to
    // be under way.
    ASSERT_TRUE(processEventsUntil([&] { return tokenServer.requests.size() == 1; }));
    page.reset();

    // The exchange's limit. Until it passes, nothing would end the wait for the hanging server.
    clock.advance(15s);
    // With the page gone, the log line is what shows that the flow has ended.
    ASSERT_TRUE(
        processEventsUntil([&] { return !log.messages(QStringLiteral("LoginPage")).isEmpty(); }));
    EXPECT_TRUE(log.messages(QStringLiteral("LoginPage"))
                    .first()
                    .startsWith(QStringLiteral("sign-in failed: Google token exchange failed: ")))
        << log.messages(QStringLiteral("LoginPage")).join('\n').toStdString();
    EXPECT_FALSE(auth().isSignedIn());
    EXPECT_TRUE(service.requestsTo("/auth/social").isEmpty());
    // The refused connection shows that the sign-in listener has given up its port.
    EXPECT_TRUE(LoopbackBrowser::refuses(lastPort));
}

// Pins the provider options for the sign-in state. The printed form of a signed-in account names
// the state but leaves out the address, so printing it gives no e-mail away.
TEST(AuthNotifierProviders, DeclaredAsTheSignInStateNeeds) {
    EXPECT_TRUE(authNotifierProvider.options().secret);
    EXPECT_FALSE(authNotifierProvider.options().autoDispose);
    EXPECT_FALSE(sessionExpiredNoticeProvider.options().autoDispose);
    EXPECT_TRUE(desktopGoogleAuthProvider.options().secret);
    EXPECT_EQ(AccountAuth::signedInAs("x@example.com").toString(), "AccountAuth(signedIn)");
}

}  // namespace
}  // namespace velqor
