/*
 * Runs the Google, Microsoft and Apple browser sign-ins with the test playing the browser. A flow
 * listens on a loopback port and hands an address to the fake launcher; the test takes the port
 * and the state from that address, calls the listener back and checks both the page it answers
 * with and how the task ends. Google then exchanges the code at a loopback token server, while
 * Microsoft and Apple return the code to the caller. Time limits run on a fake clock that the
 * tests advance by hand, and the tests also check that the port is closed afterwards.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QRegularExpression>

#include "features/account/data/AppleAuth.h"
#include "features/account/data/DesktopAuthException.h"
#include "features/account/data/DesktopGoogleAuth.h"
#include "features/account/data/MicrosoftAuth.h"
#include "features/account/data/MicrosoftAuthException.h"
#include "features/account/data/RedirectSignIn.h"
#include "support/EventLoop.h"
#include "support/FakeTimerScheduler.h"
#include "support/FakeUrlLauncher.h"
#include "support/LoopbackBrowser.h"
#include "support/LoopbackHttpServer.h"
#include "support/PendingTask.h"
#include "support/RefusingPort.h"
#include "support/ScopedLogRecorder.h"

namespace velqor {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackBrowser;
using testing::LoopbackHttpServer;
using testing::PendingTask;
using testing::processEventsUntil;
using Reply = LoopbackHttpServer::Reply;
using Pairs = QList<QPair<QString, QString>>;

// The same constant configures the client and is searched for in the log, so a logged secret would
// be found by its exact text.
const QString kSecret = QStringLiteral("google-secret-3f9a");

Reply jsonReply(int status, QByteArray body) {
    return Reply{status, {{"Content-Type", "application/json"}}, std::move(body)};
}

// The first match wins, and a name that is missing gives the same empty text as one with no value.
QString value(const Pairs& pairs, const QString& name) {
    for (const auto& [key, found] : pairs) {
        if (key == name) {
            return found;
        }
    }
    return {};
}

// Keeps order and repeats, so comparing the list also catches a parameter that is moved or sent
// twice.
QStringList names(const Pairs& pairs) {
    QStringList list;
    for (const auto& pair : pairs) {
        list << pair.first;
    }
    return list;
}

// These are the characters a PKCE verifier may consist of. The pattern matches an empty text too,
// so the tests check the length separately.
bool isFromAlphabet(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._~-]*$"));
    return pattern.match(text).hasMatch();
}

// The S256 challenge is worked out independently of the code under test. SHA-256 gives 32 bytes,
// which are 44 base64 characters with one "=" at the end; without it 43 remain, the length the
// Google test expects.
QString expectedChallenge(const QString& verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

class BrowserSignInTest : public ::testing::Test {
  protected:
    // The address the flow opened, once it has.
    QUrl opened() {
        // An address left over from an earlier flow would be returned at once, so tests that start
        // several flows clear launched before each one. If nothing was opened the result is an
        // empty address, because last() must not be called on an empty list.
        EXPECT_TRUE(processEventsUntil([&] { return !launcher->launched.isEmpty(); }));
        return launcher->launched.isEmpty() ? QUrl() : launcher->launched.last();
    }
    static Pairs queryOf(const QUrl& url) {
        // Put behind "/?" the query looks like a request target, so the listener's own parser can
        // read it. It is passed on still encoded, because that parser does the decoding.
        return RedirectSignIn::queryOf("/?" + url.query(QUrl::FullyEncoded).toLatin1());
    }
    // The listener's port, from the redirect address in `url`.
    static quint16 portOf(const QUrl& url) {
        const Pairs query = queryOf(url);
        QString redirect = value(query, QStringLiteral("redirect_uri"));
        // Google and Microsoft call the parameter redirect_uri, while Apple's start page calls it
        // redirect.
        if (redirect.isEmpty()) {
            redirect = value(query, QStringLiteral("redirect"));
        }
        return static_cast<quint16>(QUrl(redirect).port());
    }
    // Plays the browser's return to the listener. Each {state} in the query becomes the state from
    // the opened address, and a query without it goes out as written, which is how the tests send
    // a missing or wrong state. The body is returned, and the whole answer stays in lastPage for
    // checks of its status and headers.
    QByteArray callback(const QUrl& url, QByteArray query) {
        query.replace("{state}", value(queryOf(url), QStringLiteral("state")).toLatin1());
        lastPage = LoopbackBrowser::get(portOf(url), "/?" + query);
        return lastPage.body;
    }

    // Only the second address is contacted: the first goes into the address handed to the
    // launcher, while the code exchange goes to the loopback token server.
    DesktopGoogleAuth googleWith(QString clientId) {
        return DesktopGoogleAuth(
            {std::move(clientId), kSecret, QUrl(QStringLiteral("https://accounts.example")),
             QUrl(QStringLiteral("http://127.0.0.1:%1").arg(tokenServer.port()))},
            launcher, clock);
    }
    MicrosoftAuth microsoftWith(QString clientId) {
        return MicrosoftAuth({std::move(clientId), QUrl(QStringLiteral("https://login.example"))},
                             launcher, clock);
    }

    // These members are initialised in order: the launcher, the clock and the token server have to
    // exist before the flows below, which are built from them.
    std::shared_ptr<testing::FakeUrlLauncher> launcher =
        std::make_shared<testing::FakeUrlLauncher>();
    testing::FakeTimerScheduler clock;
    Reply tokenReply = jsonReply(200, R"({"access_token":"a","id_token":"google-id-token-77"})");
    // The handler reads tokenReply on each request, so a test can change the answer after the
    // clients have been built.
    LoopbackHttpServer tokenServer{
        [this](const LoopbackHttpServer::Request&) { return tokenReply; }};
    DesktopGoogleAuth google = googleWith(QStringLiteral("google-client"));
    MicrosoftAuth microsoft = microsoftWith(QStringLiteral("ms-client"));
    AppleAuth apple{QUrl(QStringLiteral("https://service.example")), launcher, clock};
    LoopbackBrowser::Answer lastPage;
};

// The full Google path: the address that is opened, an unrelated request to the listener, the
// callback, the exchange, and finally the closed port and the log.
TEST_F(BrowserSignInTest, GoogleOpensItsAddressWaitsPastOtherRequestsAndExchangesTheCode) {
    testing::ScopedLogRecorder log;
    PendingTask signIn(google.signInGetIdToken());
    const QUrl url = opened();
    const quint16 port = portOf(url);
    const Pairs query = queryOf(url);

    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host(), "accounts.example");
    EXPECT_EQ(url.path(), "/o/oauth2/v2/auth");
    EXPECT_EQ(names(query),
              (QStringList{"client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                           "code_challenge_method", "state", "prompt"}));
    EXPECT_EQ(value(query, "client_id"), "google-client");
    EXPECT_EQ(value(query, "redirect_uri"), QStringLiteral("http://127.0.0.1:%1").arg(port));
    EXPECT_EQ(value(query, "response_type"), "code");
    EXPECT_EQ(value(query, "scope"), "openid email");
    EXPECT_EQ(value(query, "code_challenge_method"), "S256");
    EXPECT_EQ(value(query, "prompt"), "select_account");
    const QString challenge = value(query, "code_challenge");
    const QString state = value(query, "state");
    EXPECT_EQ(challenge.size(), 43);
    EXPECT_EQ(state.size(), 24);
    EXPECT_TRUE(isFromAlphabet(state));
    // The parsed pairs hide how the text was encoded, so the raw query is checked too: the space
    // in the scope travels as "+", and the colons and slashes of the redirect address are
    // percent-encoded.
    EXPECT_TRUE(url.query(QUrl::FullyEncoded)
                    .contains("&redirect_uri=http%3A%2F%2F127.0.0.1%3A" + QString::number(port) +
                              "&response_type=code&scope=openid+email&"));

    // Browsers ask for an icon on their own; that request gets an empty 404 and must not be taken
    // for the callback.
    const auto icon = LoopbackBrowser::get(port, "/favicon.ico");
    EXPECT_EQ(icon.status, 404);
    EXPECT_TRUE(icon.body.isEmpty());
    // The condition is never true, so this just runs the event loop for 50 ms, long enough for a
    // flow that ended wrongly to show it.
    processEventsUntil([] { return false; }, 50);
    EXPECT_FALSE(signIn.done());

    // The code arrives as 4%2F0Ab-code, which stands for 4/0Ab-code. It has to be decoded once and
    // encoded once on its way into the exchange below; encoding it twice would send %252F.
    EXPECT_EQ(callback(url, "code=4%2F0Ab-code&scope=email&state={state}"),
              RedirectSignIn::resultPage(true));
    EXPECT_EQ(lastPage.status, 200);
    EXPECT_EQ(lastPage.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(signIn.get(), "google-id-token-77");

    ASSERT_EQ(tokenServer.requests.size(), 1);
    const auto& exchange = tokenServer.requests.first();
    EXPECT_EQ(exchange.method, "POST");
    EXPECT_EQ(exchange.target, "/token");
    EXPECT_EQ(exchange.header("Content-Type"), "application/x-www-form-urlencoded");
    // The verifier is made afresh by the flow, so the test can learn it only from the exchange's
    // body.
    const QRegularExpressionMatch verifier =
        QRegularExpression(QStringLiteral("&code_verifier=([^&]*)&"))
            .match(QString::fromLatin1(exchange.body));
    ASSERT_TRUE(verifier.hasMatch());
    const QString verifierText = verifier.captured(1);
    EXPECT_EQ(verifierText.size(), 64);
    EXPECT_TRUE(isFromAlphabet(verifierText));
    // The browser's address carried only the hash and the token server gets the verifier itself,
    // so the two have to come from the same sign-in.
    EXPECT_EQ(challenge, expectedChallenge(verifierText));
    // The whole body is compared, so an extra, missing or moved field fails. The redirect address
    // repeats the one that was opened, including its port.
    EXPECT_EQ(QString::fromLatin1(exchange.body),
              "client_id=google-client&client_secret=" + kSecret +
                  "&code=4%2F0Ab-code&code_verifier=" + verifierText +
                  "&grant_type=authorization_code&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
                  QString::number(port));

    EXPECT_TRUE(LoopbackBrowser::refuses(port));
    // Neither a message nor an error's text may contain any of these values. The code is searched
    // for by the part after its slash, so it is found both as 4/0Ab-code and as 4%2F0Ab-code.
    for (const auto& record : log.records()) {
        const QString text =
            record.message + QLatin1Char(' ') + (record.error ? record.error->text : QString());
        for (const QString& secret :
             {kSecret, QStringLiteral("0Ab-code"), verifierText, state, challenge,
              QStringLiteral("google-id-token-77"), QStringLiteral("127.0.0.1:%1").arg(port)}) {
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
        }
    }
}

// The state decides whether a callback ends the flow. If it is wrong, missing or given twice, the
// caller sees the failure page and the wait goes on; with the right state, an empty code or an
// error ends the flow at once.
TEST_F(BrowserSignInTest, GoogleCallbackFailuresGetTheFailurePageAndNoExchange) {
    struct Case {
        QByteArray query;
        QString message;
        // Without the expected state the wait goes on until its limit.
        bool waits;
    };
    // The error text of a callback with the wrong state does not reach the user's message. In the
    // last case the error wins over the code, and "server+error%0A" turns into "server error "
    // with the line break shown as a space, which leaves a space before the full stop.
    const Case cases[] = {
        {"code=c&state=WRONG", "Google sign-in failed: invalid response.", true},
        {"code=c", "Google sign-in failed: invalid response.", true},
        {"error=forged+text&state=WRONG", "Google sign-in failed: invalid response.", true},
        {"code=&state={state}", "Google sign-in failed: invalid response.", false},
        {"code=c&state={state}&state={state}", "Google sign-in failed: invalid response.", true},
        {"error=access_denied&state={state}", "Google sign-in failed: access_denied.", false},
        {"code=c&error=server+error%0A&state={state}", "Google sign-in failed: server error .",
         false},
    };
    for (const auto& [query, message, waits] : cases) {
        launcher->launched.clear();
        PendingTask signIn(google.signInGetIdToken());
        const QUrl url = opened();
        EXPECT_EQ(callback(url, query), RedirectSignIn::resultPage(false)) << query.constData();
        if (waits) {
            EXPECT_FALSE(signIn.done()) << query.constData();
            // Reaching the limit after a refused callback gives "invalid response" rather than the
            // time-out text that a flow without a callback gives.
            clock.advance(180s);
        }
        const auto failure = signIn.failure<DesktopAuthException>();
        ASSERT_TRUE(failure) << query.constData();
        EXPECT_EQ(failure->message(), message);
        EXPECT_EQ(QString::fromUtf8(failure->what()), message);
        EXPECT_TRUE(LoopbackBrowser::refuses(portOf(url)));
    }
    // No case got as far as the exchange, not even the one that carried a code beside its error.
    EXPECT_TRUE(tokenServer.requests.isEmpty());
}

// Anyone on this machine can call the listener: a callback without the
// expected state neither ends nor spoils the sign-in.
TEST_F(BrowserSignInTest, AWrongStateCallbackIsRefusedAndTheRightOneStillSignsIn) {
    PendingTask signIn(apple.signInGetCode());
    const QUrl url = opened();

    EXPECT_EQ(callback(url, "code=forged&state=WRONG"), RedirectSignIn::resultPage(false));
    // A cancellation without the state is refused as well, so the flow does not end as cancelled.
    EXPECT_EQ(callback(url, "error=user_cancelled_authorize"), RedirectSignIn::resultPage(false));
    EXPECT_FALSE(signIn.done());

    // The refused calls have not used up the state: the same listener still accepts it and signs
    // in.
    EXPECT_EQ(callback(url, "code=apple-one-time&state={state}"), RedirectSignIn::resultPage(true));
    EXPECT_EQ(signIn.get(), "apple-one-time");
    EXPECT_TRUE(LoopbackBrowser::refuses(portOf(url)));
}

TEST_F(BrowserSignInTest, ASecondCallbackGetsItsPageAndChangesNothing) {
    // An exchange without an answer keeps the sign-in unfinished, so the listener is still there
    // for the later callbacks.
    tokenReply = Reply::hang();
    PendingTask signIn(google.signInGetIdToken());
    const QUrl url = opened();
    callback(url, "code=first&state={state}");
    ASSERT_TRUE(processEventsUntil([&] { return tokenServer.requests.size() == 1; }));

    // The page follows from the callback's own content, so this one looks like a success, but the
    // exchange already runs with the first code, as the single request checked below shows.
    EXPECT_EQ(callback(url, "code=second&state={state}"), RedirectSignIn::resultPage(true));
    EXPECT_EQ(callback(url, "error=late"), RedirectSignIn::resultPage(false));
    EXPECT_FALSE(signIn.done());

    // The exchange that never answers ends at its receive limit.
    clock.advance(15s);
    const auto failure = signIn.failure<DesktopAuthException>();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->message().startsWith("Google token exchange failed: "));
    ASSERT_EQ(tokenServer.requests.size(), 1);
    EXPECT_TRUE(tokenServer.requests.first().body.contains("&code=first&"));
    EXPECT_TRUE(LoopbackBrowser::refuses(portOf(url)));
}

TEST_F(BrowserSignInTest, GoogleExchangeAnswers) {
    struct Case {
        Reply reply;
        QString message;  // empty: a failure other than DesktopAuthException
    };
    // A missing, empty or null id_token gives one common message. For the 500 and 400 answers the
    // status is named and the body is left out, so body-text-xyz appears in no message. An answer
    // that is not a JSON object, or an id_token that is not a string, ends in another type of
    // exception.
    const Case cases[] = {
        {jsonReply(200, "{}"), "Google sign-in: no id_token returned."},
        {jsonReply(200, R"({"id_token":""})"), "Google sign-in: no id_token returned."},
        {jsonReply(200, R"({"id_token":null})"), "Google sign-in: no id_token returned."},
        {jsonReply(500, R"({"error":"body-text-xyz"})"),
         "Google token exchange failed: 500 Status"},
        {jsonReply(400, "invalid_grant body-text-xyz"), "Google token exchange failed: 400 Status"},
        {jsonReply(200, "[1]"), ""},
        {jsonReply(200, "not json"), ""},
        {jsonReply(200, R"({"id_token":7})"), ""},
    };
    for (const auto& [reply, message] : cases) {
        tokenReply = reply;
        launcher->launched.clear();
        PendingTask signIn(google.signInGetIdToken());
        const QUrl url = opened();
        callback(url, "code=c&state={state}");
        ASSERT_TRUE(signIn.wait()) << reply.body.constData();
        const auto failure = signIn.failure<DesktopAuthException>();
        // failure() has a value only for the type asked for, so a different exception shows up as
        // no value here together with failed() being true.
        if (message.isEmpty()) {
            EXPECT_FALSE(failure) << reply.body.constData();
            EXPECT_TRUE(signIn.failed());
        } else {
            ASSERT_TRUE(failure) << reply.body.constData();
            EXPECT_EQ(failure->message(), message);
        }
        EXPECT_TRUE(LoopbackBrowser::refuses(portOf(url)));
    }
}

TEST_F(BrowserSignInTest, GoogleExchangeWithNoServerFailsAsATransportFailure) {
    testing::RefusingPort gone;
    const quint16 port = gone.port();
    // Only the token address changes, to a port that refuses connections; the opened address and
    // the callback work as in the other tests.
    google = DesktopGoogleAuth({"google-client", kSecret, QUrl("https://accounts.example"),
                                QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port))},
                               launcher, clock);
    PendingTask signIn(google.signInGetIdToken());
    callback(opened(), "code=c&state={state}");
    const auto failure = signIn.failure<DesktopAuthException>();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->message().startsWith("Google token exchange failed: "));
    // The wording after the prefix comes from the failed connection and is not fixed here, only
    // that there is some.
    EXPECT_GT(failure->message().size(), QStringLiteral("Google token exchange failed: ").size());
}

// The address given to Microsoft says localhost, while the listener accepts connections on the
// IPv4 loopback address alone. The same port on ::1 refuses, although localhost can stand for that
// address too.
TEST_F(BrowserSignInTest, MicrosoftNamesLocalhostButListensOn127Only) {
    PendingTask signIn(microsoft.signInGetCode());
    const QUrl url = opened();
    const quint16 port = portOf(url);
    const Pairs query = queryOf(url);

    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host(), "login.example");
    EXPECT_EQ(url.path(), "/common/oauth2/v2.0/authorize");
    EXPECT_EQ(names(query),
              (QStringList{"client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                           "code_challenge_method", "state", "response_mode", "prompt"}));
    EXPECT_EQ(value(query, "client_id"), "ms-client");
    EXPECT_EQ(value(query, "redirect_uri"), QStringLiteral("http://localhost:%1").arg(port));
    EXPECT_EQ(value(query, "response_type"), "code");
    EXPECT_EQ(value(query, "scope"), "openid email profile");
    EXPECT_EQ(value(query, "code_challenge_method"), "S256");
    EXPECT_EQ(value(query, "response_mode"), "query");
    EXPECT_EQ(value(query, "prompt"), "select_account");
    EXPECT_EQ(value(query, "state").size(), 24);
    // Checked on the raw query, since the spaces between the scopes have to travel as "+", which
    // the parsed value no longer shows.
    EXPECT_TRUE(url.query(QUrl::FullyEncoded).contains("scope=openid+email+profile&"));

    EXPECT_TRUE(LoopbackBrowser::refuses(port, QHostAddress::LocalHostIPv6));
    callback(url, "code=M.C-code&state={state}");
    // This flow stops before the exchange, so it hands over what the exchange needs: the code, the
    // exact redirect address used and the verifier that belongs to the challenge in the opened
    // address.
    const auto result = signIn.get();
    EXPECT_EQ(result.code, "M.C-code");
    EXPECT_EQ(result.redirectUri, QStringLiteral("http://localhost:%1").arg(port));
    EXPECT_EQ(result.codeVerifier.size(), 64);
    EXPECT_TRUE(isFromAlphabet(result.codeVerifier));
    EXPECT_EQ(value(query, "code_challenge"), expectedChallenge(result.codeVerifier));
    EXPECT_TRUE(LoopbackBrowser::refuses(port));
}

// When both are given, error_description is shown and the bare error code is dropped; without a
// description the code itself is shown.
TEST_F(BrowserSignInTest, MicrosoftFailureTextsPreferTheDescription) {
    struct Case {
        QByteArray query;
        QString message;
    };
    const Case cases[] = {
        {"error=access_denied&error_description=The+user+said+no&state={state}",
         "Microsoft sign-in failed: The user said no."},
        {"error=access_denied&state={state}", "Microsoft sign-in failed: access_denied."},
        {"code=c&state=other", "Microsoft sign-in failed: invalid response."},
    };
    for (const auto& [query, message] : cases) {
        launcher->launched.clear();
        PendingTask signIn(microsoft.signInGetCode());
        const QUrl url = opened();
        callback(url, query);
        // A query without the {state} mark cannot carry the right state, so that flow stays open
        // until its limit of 180 seconds.
        if (!query.contains("{state}")) {
            EXPECT_FALSE(signIn.done()) << query.constData();
            clock.advance(180s);
        }
        const auto failure = signIn.failure<MicrosoftAuthException>();
        ASSERT_TRUE(failure) << query.constData();
        EXPECT_EQ(failure->message(), message);
        EXPECT_TRUE(LoopbackBrowser::refuses(portOf(url)));
    }
}

// Apple's address leads to the account service's start page and not to Apple itself, and it
// carries just the redirect address and the state.
TEST_F(BrowserSignInTest, AppleOpensTheServiceStartPageAndReturnsTheCode) {
    PendingTask signIn(apple.signInGetCode());
    const QUrl url = opened();
    const quint16 port = portOf(url);
    const QString state = value(queryOf(url), "state");
    EXPECT_EQ(state.size(), 24);
    EXPECT_TRUE(isFromAlphabet(state));
    // The complete text is compared, so any further parameter would fail the test.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              "https://service.example/auth/apple/start?redirect=http%3A%2F%2F127.0.0.1%3A" +
                  QString::number(port) + "&state=" + state);

    callback(url, "code=apple-one-time&state={state}");
    EXPECT_EQ(signIn.get(), "apple-one-time");
    EXPECT_TRUE(LoopbackBrowser::refuses(port));
}

// The same error ends differently depending on the state. With it, user_cancelled_authorize counts
// as a cancellation at once; without it, the flow waits out its limit and reports an answer out of
// order, with cancelled() false.
TEST_F(BrowserSignInTest, AppleCallbackErrorsOverTheWire) {
    struct Case {
        QByteArray query;
        QString message;
        bool cancelled;
    };
    const Case cases[] = {
        {"error=user_cancelled_authorize&state={state}", "Sign-in was cancelled.", true},
        {"error=user_cancelled_authorize",
         "Apple sign-in came back out of order. Please try again.", false},
        {"code=c&state=other", "Apple sign-in came back out of order. Please try again.", false},
        {"error=disposable&state={state}",
         "Temporary/disposable email addresses are not accepted. Please use a permanent address.",
         false},
    };
    for (const auto& [query, message, cancelled] : cases) {
        launcher->launched.clear();
        PendingTask signIn(apple.signInGetCode());
        const QUrl url = opened();
        EXPECT_EQ(callback(url, query), RedirectSignIn::resultPage(false));
        if (!query.contains("{state}")) {
            EXPECT_FALSE(signIn.done()) << query.constData();
            clock.advance(180s);
        }
        const auto failure = signIn.failure<AppleAuthException>();
        ASSERT_TRUE(failure) << query.constData();
        EXPECT_EQ(failure->message(), message);
        EXPECT_EQ(failure->cancelled(), cancelled);
        EXPECT_TRUE(LoopbackBrowser::refuses(portOf(url)));
    }
}

// Tests the choice of message without a listener. A state that does not match comes before
// everything else, whatever the error says; then the known codes have their own texts, an unknown
// code is quoted in the message, and no code at all gives "invalid response". Only
// user_cancelled_authorize with a matching state counts as cancelled.
TEST(AppleAuth, ErrorTableInItsOrder) {
    struct Case {
        std::optional<QString> error;
        bool stateMatched;
        QString message;
        bool cancelled;
    };
    const QString outOfOrder = "Apple sign-in came back out of order. Please try again.";
    const Case cases[] = {
        {"user_cancelled_authorize", false, outOfOrder, false},
        {"email_unavailable", false, outOfOrder, false},
        {std::nullopt, false, outOfOrder, false},
        {"user_cancelled_authorize", true, "Sign-in was cancelled.", true},
        {"email_unavailable", true,
         QStringLiteral("Apple didn't share an email address, so we can't create your account. On "
                        "your Apple device open Settings \u2192 your name \u2192 Sign in with "
                        "Apple \u2192 Velqor, choose \"Stop using Apple ID\", then sign in again "
                        "and allow the email."),
         false},
        {"disposable", true,
         "Temporary/disposable email addresses are not accepted. Please use a permanent address.",
         false},
        {"blocked-domain", true,
         "We can't accept accounts on that email domain. Please sign in with a different address.",
         false},
        {"blocked-infra", true,
         "We can't accept accounts on that email domain. Please sign in with a different address.",
         false},
        {"server_error", true, "Sign-in failed. Please try again.", false},
        {"verification_failed", true, "We couldn't verify your Apple sign-in. Please try again.",
         false},
        {"invalid_request", true, "Apple sign-in failed. Please try again.", false},
        {"something_new", true, "Apple sign-in failed: something_new.", false},
        {std::nullopt, true, "Apple sign-in failed: invalid response.", false},
    };
    for (const auto& [error, stateMatched, message, cancelled] : cases) {
        const auto failure = AppleAuth::errorFor(error, stateMatched);
        EXPECT_EQ(failure.message(), message) << error.value_or("(none)").toStdString();
        EXPECT_EQ(failure.toString(), message);
        EXPECT_EQ(failure.cancelled(), cancelled);
    }
    // The hint names four stops, from Settings to Velqor, joined by three arrows, which are
    // counted here by code point.
    EXPECT_EQ(AppleAuth::errorFor(QStringLiteral("email_unavailable"), true)
                  .message()
                  .count(QChar(0x2192)),
              3);
}

// Each flow, started against the test's fakes.
struct FlowCase {
    const char* name;
    // Starts the flow; the task gives the failure's text and whether it was
    // the flow's own exception type.
    QCoro::Task<std::pair<QString, bool>> (*run)(BrowserSignInTest& test);
};

// Turns the end of a sign-in into a value, so that flows with different result and exception types
// can be compared in one loop. The flow's own exception gives its message and true, any other
// standard exception gives its what() and false, and success gives an empty text and false.
template <class Exception, class Task>
QCoro::Task<std::pair<QString, bool>> failureOf(Task task) {
    // The handler for Exception stands first, so that a type derived from std::exception is still
    // told apart from the general case.
    try {
        // The sign-in's own result is dropped, because the callers ask only about failures.
        co_await std::move(task);
    } catch (const Exception& failure) {
        co_return std::pair{failure.message(), true};
    } catch (const std::exception& failure) {
        co_return std::pair{QString::fromUtf8(failure.what()), false};
    }
    co_return std::pair{QString(), false};
}

// Gives the three flows one common shape: each start method pairs a sign-in with the exception
// type it is expected to throw, and flows() lists them by name, so a test can run the same steps
// on each in turn.
class BrowserSignInFlowTest : public BrowserSignInTest {
  public:
    QCoro::Task<std::pair<QString, bool>> startGoogle() {
        return failureOf<DesktopAuthException>(google.signInGetIdToken());
    }
    QCoro::Task<std::pair<QString, bool>> startMicrosoft() {
        return failureOf<MicrosoftAuthException>(microsoft.signInGetCode());
    }
    QCoro::Task<std::pair<QString, bool>> startApple() {
        return failureOf<AppleAuthException>(apple.signInGetCode());
    }
    std::vector<
        std::pair<const char*, QCoro::Task<std::pair<QString, bool>> (BrowserSignInFlowTest::*)()>>
    flows() {
        return {{"google", &BrowserSignInFlowTest::startGoogle},
                {"microsoft", &BrowserSignInFlowTest::startMicrosoft},
                {"apple", &BrowserSignInFlowTest::startApple}};
    }
};

// The limit is checked from both sides: at 179999 ms each flow still waits, and one more
// millisecond makes it 180000 ms and ends it.
TEST_F(BrowserSignInFlowTest, EachFlowTimesOutAfter180SecondsAndClosesItsPort) {
    for (const auto& [name, start] : flows()) {
        launcher->launched.clear();
        PendingTask signIn((this->*start)());
        const QUrl url = opened();
        clock.advance(179999ms);
        // Runs the event loop for 20 ms, so that a limit that fired too early would be seen before
        // done() is checked.
        processEventsUntil([] { return false; }, 20);
        EXPECT_FALSE(signIn.done()) << name;
        clock.advance(1ms);
        const auto [message, ownType] = signIn.get();
        EXPECT_EQ(message, "Sign-in timed out. Please try again.") << name;
        EXPECT_TRUE(ownType) << name;
        EXPECT_TRUE(LoopbackBrowser::refuses(portOf(url))) << name;
    }
}

TEST_F(BrowserSignInFlowTest, AnOpenerThatOpensNothingFailsAndClosesThePort) {
    // The fake still records the address but reports that nothing was opened, so the port can be
    // read from the address afterwards.
    launcher->launchAnswer = false;
    for (const auto& [name, start] : flows()) {
        launcher->launched.clear();
        PendingTask signIn((this->*start)());
        // No clock advance is needed: the flow ends by itself as soon as the launcher says no.
        const auto [message, ownType] = signIn.get();
        EXPECT_EQ(message, "Could not open the browser for sign-in.") << name;
        EXPECT_TRUE(ownType) << name;
        ASSERT_EQ(launcher->launched.size(), 1) << name;
        EXPECT_TRUE(LoopbackBrowser::refuses(portOf(launcher->launched.first()))) << name;
    }
}

// Records the address before it throws, so the test can still find out which port the flow had
// been listening on.
class ThrowingLauncher : public testing::FakeUrlLauncher {
  public:
    bool launch(const QUrl& url) override {
        launched << url;
        throw std::runtime_error("opener broke");
    }
};

TEST_F(BrowserSignInFlowTest, AFailureOfTheOpenerItselfPassesOnUnchanged) {
    auto throwing = std::make_shared<ThrowingLauncher>();
    launcher = throwing;
    // The flows were built with the earlier launcher, so replacing the fixture's pointer is not
    // enough and all three are built again.
    google = googleWith("google-client");
    microsoft = microsoftWith("ms-client");
    apple = AppleAuth(QUrl("https://service.example"), launcher, clock);
    for (const auto& [name, start] : flows()) {
        launcher->launched.clear();
        PendingTask signIn((this->*start)());
        const auto [message, ownType] = signIn.get();
        EXPECT_EQ(message, "opener broke") << name;
        // The runtime_error comes through with its own text and type, not wrapped in the flow's
        // exception, and the port is closed on this path too.
        EXPECT_FALSE(ownType) << name;
        EXPECT_TRUE(LoopbackBrowser::refuses(portOf(launcher->launched.first()))) << name;
    }
}

// With these ids isConfigured() is false, and starting a sign-in fails with the flow's own
// exception, whose text names the settings to fill in. The fixture's own clients serve as the
// opposite case.
TEST_F(BrowserSignInTest, UnconfiguredClientsSayWhatToSetUpAndOpenNothing) {
    const auto unsetGoogle = googleWith("REPLACE_WITH_GOOGLE_DESKTOP_CLIENT_ID");
    const auto unsetMicrosoft = microsoftWith("REPLACE_WITH_MICROSOFT_CLIENT_ID");
    EXPECT_FALSE(unsetGoogle.isConfigured());
    EXPECT_FALSE(unsetMicrosoft.isConfigured());
    EXPECT_TRUE(google.isConfigured());
    EXPECT_TRUE(microsoft.isConfigured());

    const auto googleFailure =
        PendingTask(unsetGoogle.signInGetIdToken()).failure<DesktopAuthException>();
    ASSERT_TRUE(googleFailure);
    EXPECT_EQ(googleFailure->message(),
              "Desktop Google sign-in isn't set up yet. Add a Google \"Desktop app\" OAuth client "
              "(GOOGLE_DESKTOP_CLIENT_ID / GOOGLE_DESKTOP_CLIENT_SECRET).");
    const auto microsoftFailure =
        PendingTask(unsetMicrosoft.signInGetCode()).failure<MicrosoftAuthException>();
    ASSERT_TRUE(microsoftFailure);
    EXPECT_EQ(microsoftFailure->message(),
              "Microsoft sign-in isn't set up yet. Register an app in Microsoft Entra ID and set "
              "MICROSOFT_CLIENT_ID.");
    // The settings are checked before the browser is involved, so neither attempt handed the
    // launcher an address.
    EXPECT_TRUE(launcher->launched.isEmpty());
}

}  // namespace
}  // namespace velqor
