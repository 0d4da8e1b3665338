/*
 * Runs the local account service as a real process and drives it with the app's own client
 * classes, so both sides are held to one wire format. The fixture starts the service on a
 * temporary data directory and builds an API client on its address; sign-in requests a code, reads
 * it from the service's console, verifies it and stores the token. Later calls take that token
 * from the shared token store. A hooks file, rewritten while the service runs, changes its answers
 * or makes it record requests. Raw requests cover what the client would not send.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <nlohmann/json.hpp>

#include "features/account/data/AppleAuth.h"
#include "features/account/data/WorkerApi.h"
#include "features/profile/data/ProfileParser.h"
#include "service/CoreServer.h"
#include "support/FakeSecureStore.h"
#include "support/FakeUrlLauncher.h"
#include "support/LoopbackBrowser.h"
#include "support/PendingTask.h"
#include "support/RunTask.h"
#include "support/StandInAccountService.h"
#include "support/TaskResult.h"
#include "tavrincore/client/CoreClient.h"

namespace velqor {
namespace {

using testing::FakeSecureStore;
using testing::LoopbackBrowser;
using testing::runTask;
using testing::StandInAccountService;

// Mixed case, so a service that folded the address to lower case would fail the comparisons with
// what was typed.
const QString kTypedAddress = QStringLiteral("Dev.User@Example.com");

// What a call threw, when it was a WorkerApiException.
template <class Task>
std::optional<WorkerApiException> serviceFailure(Task task) {
    // Both success and any other exception end as nullopt, so an ASSERT_TRUE on the result fails
    // in either case. The failure is returned by value and outlives the handler.
    try {
        runTask(std::move(task));
    } catch (const WorkerApiException& failure) {
        return failure;
    } catch (...) {
    }
    return std::nullopt;
}

// The request lines the service recorded.
std::vector<nlohmann::json> recordedRequests(const QString& path) {
    std::vector<nlohmann::json> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that was never written reads as no requests, so callers check the count before
        // they index.
        return lines;
    }
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty()) {
            // One JSON object per line; a malformed line throws and fails the test instead of
            // being skipped.
            lines.push_back(nlohmann::json::parse(line.toStdString()));
        }
    }
    return lines;
}

// The values of header `name` in a recorded request.
std::vector<std::string> recordedHeader(const nlohmann::json& request, const std::string& name) {
    // Repeated headers are all returned in their recorded order. Comparing with a one-element
    // vector therefore also proves that the header was sent just once.
    std::vector<std::string> values;
    for (const auto& header : request["headers"]) {
        if (QString::fromStdString(header[0]).compare(QString::fromStdString(name),
                                                      Qt::CaseInsensitive) == 0) {
            values.push_back(header[1]);
        }
    }
    return values;
}

// Member order matters: `service` is built from paths in `dir`, and `tokens` from `secure`.
// Members are destroyed in reverse, so the service goes before its directory is removed.
class AccountServiceContract : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(service.start()) << service.errorOutput().toStdString();
        makeApi();
    }

    void makeApi() {
        // The address is read once, when the client is built, so a test that restarts the service
        // must call this again. The token store is shared, so a new client is still signed in.
        api = std::make_unique<WorkerApi>(tokens, service.baseAddress());
        api->setOnSessionExpired([this] { ++expired; });
    }

    // E-mail sign-in as the app does it, the code read from the console; the
    // result stored as sign-in stores it.
    SignInResult signIn(const QString& email = kTypedAddress) {
        // The order is fixed: the code exists only after the request, and the token only after the
        // code is verified. Nothing here saves the token for the app, so a session call made
        // without the save would go out unauthenticated.
        runTask(api->requestEmailOtp(email));
        const auto code = service.takeCode(email);
        if (!code) {
            // ASSERT macros cannot be used in a function that returns a value, so the failure is
            // recorded here and an empty result is returned.
            ADD_FAILURE() << "no code on the console";
            return {};
        }
        const SignInResult result = runTask(api->verifyEmailOtp(email, *code));
        EXPECT_TRUE(runTask(tokens->save(result.jwt, result.email)).has_value());
        return result;
    }

    QTemporaryDir dir;
    StandInAccountService service{dir.filePath("data"), dir.filePath("hooks.json")};
    std::shared_ptr<FakeSecureStore> secure = std::make_shared<FakeSecureStore>();
    std::shared_ptr<AccountTokenStore> tokens = std::make_shared<AccountTokenStore>(secure);
    std::unique_ptr<WorkerApi> api;
    int expired = 0;
};

TEST_F(AccountServiceContract, EmailCodeSignsInOnceAndNoSecretReachesTheLog) {
    runTask(api->requestEmailOtp(kTypedAddress));
    const auto code = service.takeCode(kTypedAddress);
    ASSERT_TRUE(code);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}$")).match(*code).hasMatch());

    // The guess must differ from the real code: if 999999 was issued, 999998 is sent instead. One
    // wrong try must leave the code usable, because the real one is redeemed next.
    const auto wrong = serviceFailure(api->verifyEmailOtp(
        kTypedAddress,
        *code == QStringLiteral("999999") ? QStringLiteral("999998") : QStringLiteral("999999")));
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->statusCode(), 401);
    EXPECT_EQ(wrong->message(), QStringLiteral("That code is wrong or has expired."));

    const SignInResult result = runTask(api->verifyEmailOtp(kTypedAddress, *code));
    EXPECT_EQ(result.email, kTypedAddress);
    EXPECT_GE(result.jwt.size(), 40);

    const auto again = serviceFailure(api->verifyEmailOtp(kTypedAddress, *code));
    ASSERT_TRUE(again) << "a code works once";
    EXPECT_EQ(again->statusCode(), 401);

    const auto invalid = serviceFailure(api->requestEmailOtp(QStringLiteral("not an address")));
    ASSERT_TRUE(invalid);
    EXPECT_EQ(invalid->statusCode(), 400);
    EXPECT_EQ(invalid->message(), QStringLiteral("Please enter a valid e-mail address."));
    // The 401 answers above came from sign-in, not from a stored token, so they must not count as
    // an expired session.
    EXPECT_EQ(expired, 0);

    // The console shows the code line and nothing else secret; the log shows
    // neither the code nor the token; the accounts file keeps no token.
    runTask(tokens->save(result.jwt, result.email));
    runTask(api->startSession());
    // Stopped before its output is read, so that nothing more can be added while the checks run.
    service.stop();
    const QString console = service.outputLines().join(u'\n');
    EXPECT_EQ(console.count(*code), 1) << console.toStdString();
    EXPECT_TRUE(
        console.contains(QStringLiteral("sign-in code for %1: %2").arg(kTypedAddress, *code)));
    EXPECT_FALSE(console.contains(result.jwt));
    const QString log = service.errorOutput();
    // Finding this line first shows that the log was captured, so the missing code and token below
    // mean something.
    EXPECT_TRUE(log.contains(QStringLiteral("POST /auth/email/verify -> 200")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(*code));
    EXPECT_FALSE(log.contains(result.jwt));
    QFile accounts(dir.filePath("data/accounts.json"));
    ASSERT_TRUE(accounts.open(QIODevice::ReadOnly));
    EXPECT_FALSE(accounts.readAll().contains(result.jwt.toUtf8()));
    // Masks out the owner's bits; none of the four group and other bits may remain.
    EXPECT_EQ(accounts.permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(AccountServiceContract, SessionNamesASubscriptionThatTheCoreParses) {
    signIn();
    const SessionState session = runTask(api->startSession());
    ASSERT_TRUE(session.subUrl);
    EXPECT_FALSE(session.vless);
    EXPECT_FALSE(session.notice);
    EXPECT_TRUE(session.config.fakeDnsDefault);
    EXPECT_FALSE(session.smartProxyDomains.isEmpty());
    EXPECT_FALSE(session.testSites.sites.isEmpty());
    // Test sites must lie under the reserved example domains, so the local service does not send
    // the app to real hosts.
    for (const auto& site : session.testSites.sites) {
        EXPECT_TRUE(QUrl(site).host().endsWith(QStringLiteral("example.com")) ||
                    QUrl(site).host().endsWith(QStringLiteral("example.org")) ||
                    QUrl(site).host().endsWith(QStringLiteral("example.net")))
            << site.toStdString();
    }
    const QUrl subscription(*session.subUrl);
    // Without its path the subscription must equal the service's own address, so scheme, host and
    // port match and no query is attached.
    EXPECT_EQ(subscription.adjusted(QUrl::RemovePath), service.baseAddress());
    EXPECT_TRUE(subscription.path().startsWith(QStringLiteral("/sub/")));
    EXPECT_FALSE(runTask(api->getNotice())) << "no notice";

    // The subscription: metadata the home card shows, and a body that the
    // core's Parse turns into a profile with every server.
    const auto answer = LoopbackBrowser::get(service.port(), subscription.path().toUtf8());
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.header("profile-title"), "Velqor local servers");
    EXPECT_EQ(answer.header("profile-update-interval"), "12");
    const auto info = ProfileParser::parseSubscriptionInfo(
        QString::fromLatin1(answer.header("subscription-userinfo")));
    // Two levels to test before use: whether there was a result at all, and whether it holds any
    // information.
    ASSERT_TRUE(info && *info);
    EXPECT_GT((*info)->download, 0);
    EXPECT_GT((*info)->total, (*info)->upload + (*info)->download);
    // daysTo counts midnights, not spans of 24 hours. An expiry 30 days ahead reads as 29 if
    // midnight passes between the answer and this line.
    const qint64 daysLeft = QDateTime::currentDateTimeUtc().daysTo((*info)->expire);
    EXPECT_TRUE(daysLeft == 29 || daysLeft == 30) << daysLeft;

    const QString work = dir.filePath("sub.tmp");
    QFile body(work);
    ASSERT_TRUE(body.open(QIODevice::WriteOnly));
    body.write(answer.body);
    // Closing flushes the body to disk; the core opens the file by its path, so it would otherwise
    // see a short or empty one.
    body.close();
    const std::string coreSecret = "c0Re5ecretForTheContractTest0001";
    proxycore::CoreServer core(
        proxycore::CoreDirectories{dir.path().toStdString(), dir.filePath("work").toStdString(),
                                   dir.path().toStdString()},
        false, coreSecret);
    // Port 0 lets the system choose a free port. core.port() is known only after the start, so the
    // client is created afterwards, with the same secret as the server.
    ASSERT_EQ(core.start("127.0.0.1:0"), "");
    const CoreClient client(QStringLiteral("127.0.0.1:%1").arg(core.port()),
                            QByteArray::fromStdString(coreSecret));
    tvcore::ParseRequest request;
    // The temporary path is the input, and the config path is where the core writes the resulting
    // profile, which is read back below.
    request.set_configpath(dir.filePath("configs/local.json").toStdString());
    request.set_temppath(work.toStdString());
    const auto parsed = testing::taskResult(client.parse(request));
    ASSERT_TRUE(parsed && parsed->has_value());
    EXPECT_EQ((*parsed)->responsecode(), tvcommon::OK) << (*parsed)->message();
    QFile profile(dir.filePath("configs/local.json"));
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    EXPECT_EQ(nlohmann::json::parse(profile.readAll().toStdString())["outbounds"].size(), 4u);

    EXPECT_EQ(LoopbackBrowser::get(service.port(), "/sub/0123456789abcdef0123456789abcdef").status,
              404);
    // The log leaves account ids out: they name subscriptions.
    ASSERT_TRUE(testing::processEventsUntil([&] {
        return service.errorOutput().contains(QStringLiteral("GET /sub/… -> 404"));
    })) << service.errorOutput().toStdString();
    EXPECT_TRUE(service.errorOutput().contains(QStringLiteral("GET /sub/… -> 200")));
    // mid(5) drops the five characters of "/sub/" and leaves the account id.
    EXPECT_FALSE(service.errorOutput().contains(subscription.path().mid(5)));
    EXPECT_FALSE(service.errorOutput().contains(QStringLiteral("0123456789abcdef")));
}

TEST_F(AccountServiceContract, AnUnknownTokenSignsTheAppOut) {
    // Written straight into the secure store, past the sign-in, to give the client a token that
    // the service has never issued.
    secure->values = {{QStringLiteral("jwt_token"), QStringLiteral("never-issued")},
                      {QStringLiteral("user_email"), kTypedAddress}};
    const auto failure = serviceFailure(api->startSession());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->statusCode(), 401);
    EXPECT_TRUE(secure->values.isEmpty()) << "both keychain entries gone";
    EXPECT_EQ(expired, 1);

    // Without a token the session is refused too, and nobody is signed out.
    const auto anonymous = serviceFailure(api->startSession());
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->statusCode(), 401);
    EXPECT_EQ(expired, 1);

    // Filled again because the first refusal removed both entries; the notice call has to clear
    // them on its own.
    secure->values = {{QStringLiteral("jwt_token"), QStringLiteral("never-issued")},
                      {QStringLiteral("user_email"), kTypedAddress}};
    const auto notice = serviceFailure(api->getNotice());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->statusCode(), 401);
    EXPECT_TRUE(secure->values.isEmpty());
}

TEST_F(AccountServiceContract, ATokenStillWorksAfterTheServiceStartsAgain) {
    const SignInResult result = signIn();
    const QString subscription = *runTask(api->startSession()).subUrl;
    service.stop();
    ASSERT_TRUE(service.start()) << service.errorOutput().toStdString();
    // The restarted service may listen at another address, which the old client would not know.
    // For the same reason only the paths of the two subscriptions are compared.
    makeApi();
    const SessionState session = runTask(api->startSession());
    ASSERT_TRUE(session.subUrl);
    EXPECT_EQ(QUrl(*session.subUrl).path(), QUrl(subscription).path()) << "the same account";
    // The stored token is unchanged, so the session was accepted on the old one and not through a
    // new sign-in.
    EXPECT_EQ(secure->values.value(QStringLiteral("jwt_token")), result.jwt);
    EXPECT_EQ(expired, 0);
}

TEST_F(AccountServiceContract, OtherSignInsAreNotAvailableLocally) {
    const QString expected = QStringLiteral(
        "WorkerApiException(501): Only e-mail sign-in is available on the local service.");
    auto social = serviceFailure(api->authSocial(QStringLiteral("google"), QStringLiteral("id")));
    auto microsoft = serviceFailure(api->authMicrosoftExchange(
        QStringLiteral("code"), QStringLiteral("verifier"), QStringLiteral("http://localhost:1")));
    auto redeem = serviceFailure(api->authRedeem(QStringLiteral("one-time")));
    // Points at the results instead of copying them; toString() joins status and message, so a
    // single comparison covers both.
    for (const auto* failure : {&social, &microsoft, &redeem}) {
        ASSERT_TRUE(*failure);
        EXPECT_EQ((*failure)->toString(), expected);
    }
}

TEST_F(AccountServiceContract, AppleSignInEndsAtOnceWithAFailure) {
    auto launcher = std::make_shared<testing::FakeUrlLauncher>();
    const AppleAuth apple(service.baseAddress(), launcher);
    // The sign-in stays pending while the test plays the browser. Waiting for it to finish here
    // would block, since it needs the redirect delivered further down.
    testing::PendingTask signIn(apple.signInGetCode());
    ASSERT_TRUE(testing::processEventsUntil([&] { return !launcher->launched.isEmpty(); }));
    const QUrl start = launcher->launched.first();

    // The browser: the start page, then where it sends us.
    const auto page = LoopbackBrowser::get(
        service.port(), start.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    ASSERT_EQ(page.status, 302);
    const QUrl back(QString::fromLatin1(page.header("Location")));
    const QUrlQuery query(back);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("error")), QStringLiteral("server_error"));
    // The state must return unchanged, as it ties the answer to the sign-in that was started.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("state")),
              QUrlQuery(start).queryItemValue(QStringLiteral("state")));
    // The port in Location is where the app is listening. The reply does not matter here; the
    // outcome is read from the pending sign-in.
    LoopbackBrowser::get(static_cast<quint16>(back.port()),
                         "/?" + back.query(QUrl::FullyEncoded).toLatin1());
    const auto failure = signIn.failure<AppleAuthException>(2000);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QStringLiteral("Sign-in failed. Please try again."));
    EXPECT_FALSE(failure->cancelled());

    // Anywhere but an http loopback address is refused.
    for (const QByteArray& target :
         {QByteArray("/auth/apple/start?redirect=https%3A%2F%2F127.0.0.1%3A4000&state=s"),
          QByteArray("/auth/apple/start?redirect=http%3A%2F%2Fexample.com%3A4000&state=s"),
          QByteArray("/auth/apple/start?redirect=http%3A%2F%2Fuser%40127.0.0.1%3A4000&state=s"),
          QByteArray("/auth/apple/start?redirect=http%3A%2F%2F127.0.0.1%3A4000"),
          QByteArray("/auth/apple/start?state=s")}) {
        // In order, the targets have an https redirect, a host that is not loopback, a user name
        // before the host, no state and no redirect. A refusal must carry no Location, or the
        // browser would still be sent on.
        const auto refused = LoopbackBrowser::get(service.port(), target);
        EXPECT_EQ(refused.status, 400) << target.constData();
        EXPECT_FALSE(refused.hasHeader("Location")) << target.constData();
    }
}

TEST_F(AccountServiceContract, TheRecordShowsTheWireFormat) {
    const QString record = dir.filePath("record.jsonl");
    // Written before signing in, so that the two sign-in requests are recorded as well: with the
    // session and the notice that makes four.
    ASSERT_TRUE(service.writeHooks(QStringLiteral(R"({"record": "%1"})").arg(record).toUtf8()));
    const SignInResult result = signIn();
    runTask(api->startSession());
    runTask(api->getNotice());

    const auto requests = recordedRequests(record);
    ASSERT_EQ(requests.size(), 4u);
    struct Expected {
        const char* method;
        const char* path;
        std::string body;
        bool bearer;
    };
    const std::string email = kTypedAddress.toStdString();
    // signIn() does not return the code, so it is taken from the recorded verify request. The
    // recorded body is a string holding JSON and needs a parse of its own.
    const std::string code = nlohmann::json::parse(requests[1]["body"].get<std::string>())["code"];
    // Listed in the order the calls were made. Bodies are compared as text, so key order and
    // spacing count too.
    const Expected expected[] = {
        {"POST", "/auth/email/request", R"({"email":")" + email + R"("})", false},
        {"POST", "/auth/email/verify", R"({"email":")" + email + R"(","code":")" + code + R"("})",
         false},
        {"POST", "/session/start", "", true},
        {"GET", "/notice", "", true},
    };
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const auto& request = requests[i];
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(request["method"], expected[i].method);
        EXPECT_EQ(request["path"], expected[i].path);
        EXPECT_EQ(request["query"], "");
        EXPECT_EQ(request["body"], expected[i].body);
        // An empty vector means the header was absent, as it must be before there is a token.
        EXPECT_EQ(recordedHeader(request, "Authorization"),
                  expected[i].bearer
                      ? std::vector<std::string>{"Bearer " + result.jwt.toStdString()}
                      : std::vector<std::string>{});
        if (!expected[i].body.empty()) {
            EXPECT_EQ(recordedHeader(request, "Content-Type"),
                      std::vector<std::string>{"application/json"});
        }
        EXPECT_TRUE(recordedHeader(request, "Cookie").empty());
    }
}

TEST_F(AccountServiceContract, HooksShapeTheSessionTheNoticeAndTheToken) {
    signIn();
    const nlohmann::json notice = {
        {"id", "n1"}, {"message", "Maintenance tonight"}, {"severity", "warning"}};
    // Each write replaces the hooks before it. A later one that does not name sessionVless brings
    // the subscription address back, and a recording hook has to repeat refreshToken if it is
    // still wanted.
    ASSERT_TRUE(service.writeHooks(QByteArray::fromStdString(
        nlohmann::json{{"notice", notice}, {"sessionVless", true}}.dump())));
    const SessionState vless = runTask(api->startSession());
    ASSERT_TRUE(vless.vless);
    EXPECT_FALSE(vless.subUrl);
    ASSERT_TRUE(vless.notice);
    EXPECT_EQ(vless.notice->message, QStringLiteral("Maintenance tonight"));
    const auto polled = runTask(api->getNotice());
    ASSERT_TRUE(polled);
    EXPECT_EQ(polled->id, QStringLiteral("n1"));
    EXPECT_EQ(polled->severity, QStringLiteral("warning"));
    EXPECT_EQ(ProfileParser::protocol(*vless.vless), QStringLiteral("Local VLESS"));

    ASSERT_TRUE(service.writeHooks(
        R"({"session": {"status": 503, "body": {"error": "Down for maintenance"}}})"));
    const auto down = serviceFailure(api->startSession());
    ASSERT_TRUE(down);
    EXPECT_EQ(down->toString(), QStringLiteral("WorkerApiException(503): Down for maintenance"));
    // A 503 reports trouble at the service, not a bad token, so the user stays signed in.
    EXPECT_EQ(expired, 0);

    // A refresh token comes once and then works as the account's token.
    ASSERT_TRUE(service.writeHooks(R"({"refreshToken": "refreshed-token-1"})"));
    // This call still goes out with the old token; the new one comes with the answer and the
    // client stores it.
    runTask(api->startSession());
    EXPECT_EQ(secure->values.value(QStringLiteral("jwt_token")),
              QStringLiteral("refreshed-token-1"));
    const auto record = dir.filePath("record.jsonl");
    ASSERT_TRUE(service.writeHooks(
        QStringLiteral(R"({"refreshToken": "refreshed-token-1", "record": "%1"})")
            .arg(record)
            .toUtf8()));
    EXPECT_TRUE(runTask(api->startSession()).subUrl);
    const auto requests = recordedRequests(record);
    // Recording was switched on after the first refresh, so the one line is the second session
    // call, which already carries the new token.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(recordedHeader(requests[0], "Authorization"),
              std::vector<std::string>{"Bearer refreshed-token-1"});
    EXPECT_EQ(secure->values.value(QStringLiteral("jwt_token")),
              QStringLiteral("refreshed-token-1"));
}

TEST_F(AccountServiceContract, RequestsItCannotTakeGetTheirStatusAndTheServiceGoesOn) {
    const QString record = dir.filePath("record.jsonl");
    ASSERT_TRUE(service.writeHooks(QStringLiteral(R"({"record": "%1"})").arg(record).toUtf8()));
    // Raw bytes, since a proper client would not send them. The byte 0xE9 is not valid UTF-8 by
    // itself, and the JSON parser in recordedRequests rejects such text, so the recorder has to
    // convert it. A notice asked for without a token gets 200, unlike one asked for with an
    // unknown token.
    const std::pair<QByteArray, int> cases[] = {
        {"POST /auth/email/request HTTP/1.1\r\nContent-Length: 1000000\r\n\r\n", 413},
        {"POST /auth/email/request HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        {"GET /notice HTTP/1.1\nHost: x\n\n", 400},
        {"GET /notice HTTP/1.1\r\nX-Odd: caf\xe9\r\n\r\n", 200},
        {"POST /auth/email/request HTTP/1.1\r\nContent-Length: 3\r\n\r\n[1]", 400},
        {"POST /auth/email/verify HTTP/1.1\r\nContent-Length: 15\r\n\r\n{\"email\":\"a@b\"}", 401},
        {"GET /auth/redeem HTTP/1.1\r\n\r\n", 405},
        {"GET /elsewhere HTTP/1.1\r\n\r\n", 404},
        {"GET /generate_204 HTTP/1.1\r\n\r\n", 204},
        {"POST /generate_204 HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405},
    };
    for (const auto& [request, status] : cases) {
        EXPECT_EQ(LoopbackBrowser::send(service.port(), request).status, status)
            << request.constData();
    }
    // Ten requests less three: the oversized body, the chunked one and the one with bare line
    // feeds are refused before they are read whole.
    EXPECT_EQ(recordedRequests(record).size(), 7u) << "every request read whole is recorded";
    EXPECT_TRUE(service.isRunning());
    runTask(api->requestEmailOtp(kTypedAddress));
}

TEST_F(AccountServiceContract, ABusyPortIsReportedPlainly) {
    QProcess second;
    // Its own data directory leaves the port as the only thing the two processes contend for.
    second.start(StandInAccountService::executable(),
                 {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(service.port()),
                  QStringLiteral("--data"), dir.filePath("second")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardError()).trimmed(),
              QStringLiteral("velqor-account-service: cannot listen on 127.0.0.1:%1: the port is "
                             "already in use by another program")
                  .arg(service.port()));
}

}  // namespace
}  // namespace velqor
