/*
 * Runs the account client against a fake HTTP service and a fake secure store. A test scripts an
 * answer for a method and path, runs the call's coroutine to its end, and then looks at the
 * request received, the result or exception, and the stored token. Client and tests share one
 * store, so a test can sign in or out while a call is under way. Time limits run on a fake
 * scheduler that the tests advance by hand. Two kinds of failure are kept apart throughout:
 * WorkerApiException, with an optional status, and AccountResponseFormatException for answers of
 * the wrong shape.
 */
#include <gtest/gtest.h>

#include "core/analytics/ReportFilters.h"
#include "core/state/ProviderContainer.h"
#include "features/account/data/AccountResponseFormatException.h"
#include "features/account/data/WorkerApi.h"
#include "features/account/data/WorkerApiProvider.h"
#include "support/AccountServiceOverride.h"
#include "support/EventLoop.h"
#include "support/FakeAccountService.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeSecureStore.h"
#include "support/FakeTimerScheduler.h"
#include "support/LoopbackHttpServer.h"
#include "support/RefusingPort.h"
#include "support/RunTask.h"
#include "support/ScopedLogRecorder.h"

namespace velqor {
namespace {

using namespace std::chrono_literals;
using testing::FakeAccountService;
using testing::FakeSecureStore;
using testing::LoopbackHttpServer;
using testing::processEventsUntil;
using testing::runTask;
using Reply = FakeAccountService::Reply;

// What a call threw, when it was a WorkerApiException.
template <class Task>
std::optional<WorkerApiException> apiFailure(Task task) {
    // A normal end and an exception of another type both give nullopt, so callers check
    // has_value() before they read the failure.
    try {
        runTask(std::move(task));
    } catch (const WorkerApiException& failure) {
        return failure;
    } catch (...) {
    }
    return std::nullopt;
}

// Runs the call to its end and is true only for a format failure. A WorkerApiException counts as
// false, just like success, so a call that fails in the other way does not pass for this one.
template <class Task>
bool failsOnFormat(Task task) {
    try {
        runTask(std::move(task));
    } catch (const AccountResponseFormatException&) {
        return true;
    } catch (...) {
    }
    return false;
}

// Builds a 200 answer with one X-Refresh-Token line per entry, so two entries make a repeated
// header and not one joined value.
Reply withRefresh(QByteArray body, QList<QByteArray> tokens) {
    Reply reply = FakeAccountService::json(200, std::move(body));
    for (auto& token : tokens) {
        reply.headers.append({QByteArrayLiteral("X-Refresh-Token"), std::move(token)});
    }
    return reply;
}

// Reads the store in the same coroutine, right after the await resumes. A check made after
// runTask() could miss a token that was stored too late, because more events may have run by then.
// Both pointers must outlive the task.
QCoro::Task<QString> storedTokenWhenResumed(WorkerApi* api, FakeSecureStore* secure) {
    co_await api->startSession();
    co_return secure->values.value(QStringLiteral("jwt_token"));
}

// Gives each test a fresh service, store and client. The client's expiry callback counts sign-outs
// in expired; clients that a test builds itself have no such callback and never raise the count.
class WorkerApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        api.setOnSessionExpired([this] { ++expired; });
    }

    // Writes the store directly, bypassing AccountTokenStore::save(), and replaces whatever it
    // held before.
    void signIn(const QString& token = QStringLiteral("T1"),
                const QString& email = QStringLiteral("u@example.com")) {
        secure->values = {{QStringLiteral("jwt_token"), token},
                          {QStringLiteral("user_email"), email}};
    }
    // Runs the event loop until the service has seen this many requests in total since the test
    // began, not since the last call. Tests use it to act while a call is still waiting for its
    // answer.
    bool received(qsizetype count) {
        return processEventsUntil([&] { return service.requests().size() >= count; });
    }

    FakeAccountService service;
    testing::FakeTimerScheduler scheduler;
    std::shared_ptr<FakeSecureStore> secure = std::make_shared<FakeSecureStore>();
    std::shared_ptr<AccountTokenStore> tokens = std::make_shared<AccountTokenStore>(secure);
    // Declared after the service, scheduler and token store because its initializer uses them:
    // members are built in this order and destroyed in reverse, so the client goes before they do.
    WorkerApi api{tokens, service.baseAddress(), WorkerApi::Limits{}, scheduler};
    int expired = 0;
};

// One row per client call: how to make it, the exact request it must send, an answer it accepts,
// and the text it reports when a failed answer brings none.
struct CallCase {
    const char* name;
    // A plain function pointer takes only lambdas without captures. Captures would live in the
    // lambda object and not in the coroutine's frame, so a suspended call could outlive them.
    QCoro::Task<void> (*call)(WorkerApi&);
    QByteArray method;
    QByteArray path;
    QByteArray body;
    QByteArray answer;
    QString fallback;
};

// Bodies are compared byte for byte, so the order of the keys and the lack of spaces count. The
// sign-in rows need a token and an email in their answer, since without them the call fails on the
// format; "{}" is enough for the code request and the session start.
const CallCase kCalls[] = {
    {"authSocial",
     [](WorkerApi& api) -> QCoro::Task<void> {
         co_await api.authSocial(QStringLiteral("google"), QStringLiteral("google-id-token"));
     },
     "POST", "/auth/social", R"({"provider":"google","token":"google-id-token"})",
     R"({"token":"T9","email":"srv@example.com"})", "Sign-in failed"},
    {"authMicrosoftExchange",
     [](WorkerApi& api) -> QCoro::Task<void> {
         co_await api.authMicrosoftExchange(QStringLiteral("ms-code"), QStringLiteral("verifier"),
                                            QStringLiteral("http://127.0.0.1:4321/callback"));
     },
     "POST", "/auth/microsoft/exchange",
     R"({"code":"ms-code","code_verifier":"verifier","redirect_uri":"http://127.0.0.1:4321/callback"})",
     R"({"token":"T9","email":"srv@example.com"})", "Sign-in failed"},
    {"requestEmailOtp",
     [](WorkerApi& api) -> QCoro::Task<void> {
         co_await api.requestEmailOtp(QStringLiteral("user@example.com"));
     },
     "POST", "/auth/email/request", R"({"email":"user@example.com"})", "{}",
     "Could not send the code"},
    {"verifyEmailOtp",
     [](WorkerApi& api) -> QCoro::Task<void> {
         co_await api.verifyEmailOtp(QStringLiteral("user@example.com"), QStringLiteral("123456"));
     },
     "POST", "/auth/email/verify", R"({"email":"user@example.com","code":"123456"})",
     R"({"token":"T9","email":"srv@example.com"})", "Sign-in failed"},
    {"authRedeem",
     [](WorkerApi& api) -> QCoro::Task<void> { co_await api.authRedeem(QStringLiteral("otc")); },
     "POST", "/auth/redeem", R"({"code":"otc"})", R"({"token":"T9","email":"srv@example.com"})",
     "Sign-in failed"},
    {"startSession", [](WorkerApi& api) -> QCoro::Task<void> { co_await api.startSession(); },
     "POST", "/session/start", "", "{}", "Could not start session"},
    {"getNotice", [](WorkerApi& api) -> QCoro::Task<void> { co_await api.getNotice(); }, "GET",
     "/notice", "", R"({"notice":null})", "Could not check for notices"},
};

TEST_F(WorkerApiTest, EachCallSendsExactlyItsMethodPathHeadersAndBody) {
    // The Authorization header depends on the store alone: with a token stored the sign-in calls
    // carry it as well, and with none no call has the header.
    for (const bool withToken : {true, false}) {
        if (withToken) {
            signIn();
        } else {
            secure->values.clear();
        }
        for (const auto& c : kCalls) {
            service.answerOnce(c.method, c.path, FakeAccountService::json(200, c.answer));
            // The service keeps its requests over both rounds, so the count is taken anew for each
            // call; exactly one more shows that nothing was sent twice.
            const auto before = service.requests().size();
            ASSERT_NO_THROW(runTask(c.call(api))) << c.name;
            ASSERT_EQ(service.requests().size(), before + 1) << c.name;
            const auto& request = service.requests().last();
            EXPECT_EQ(request.method, c.method) << c.name;
            EXPECT_EQ(request.target, c.path) << c.name;
            EXPECT_EQ(request.body, c.body) << c.name;
            // The session start posts an empty body and still declares JSON, with a Content-Length
            // of 0. For the redeem call the body {"code":"otc"} gives 14.
            if (c.method == "POST") {
                EXPECT_EQ(request.header("Content-Type"), "application/json") << c.name;
                EXPECT_EQ(request.header("Content-Length"), QByteArray::number(c.body.size()))
                    << c.name;
            }
            EXPECT_EQ(request.hasHeader("Authorization"), withToken) << c.name;
            if (withToken) {
                EXPECT_EQ(request.header("Authorization"), "Bearer T1") << c.name;
            }
        }
    }
}

TEST_F(WorkerApiTest, EachCallFallsBackToItsOwnTextWhenTheAnswerSaysNothing) {
    for (const auto& c : kCalls) {
        // A 500 without a body leaves the client no text of the service to show, so each call's
        // own fallback must appear.
        service.answerOnce(c.method, c.path, Reply::withStatus(500));
        const auto failure = apiFailure(c.call(api));
        ASSERT_TRUE(failure.has_value()) << c.name;
        EXPECT_EQ(failure->statusCode(), 500) << c.name;
        EXPECT_EQ(failure->message(), c.fallback) << c.name;
    }
}

TEST_F(WorkerApiTest, FailedAnswersCarryTheServiceTextAndStatus) {
    // A second server as the target of the redirect, there only to show that nobody connects to
    // it.
    LoopbackHttpServer elsewhere;
    struct Case {
        const char* name;
        Reply reply;
        std::optional<int> status;
        QString message;
    };
    // "error" wins over "message", but a null counts as absent. Values that are not text are shown
    // as compact JSON, so {"a": [1, 2]} loses its spaces. A 200 whose body is a list or plain text
    // is a failure without a status, because the status itself reported success.
    const Case cases[] = {
        {"error before message", FakeAccountService::json(400, R"({"error":"x","message":"y"})"),
         400, "x"},
        {"message alone", FakeAccountService::json(400, R"({"message":"y"})"), 400, "y"},
        {"null error", FakeAccountService::json(400, R"({"error":null,"message":"y"})"), 400, "y"},
        {"number", FakeAccountService::json(422, R"({"error":42})"), 422, "42"},
        {"boolean", FakeAccountService::json(400, R"({"error":true})"), 400, "true"},
        {"object", FakeAccountService::json(400, R"({"error":{"a": [1, 2]}})"), 400,
         R"({"a":[1,2]})"},
        {"neither", FakeAccountService::json(400, R"({"detail":"z"})"), 400,
         "Could not start session"},
        {"text body", Reply{400, {}, "bad request"}, 400, "Could not start session"},
        {"no body", Reply::withStatus(500), 500, "Could not start session"},
        {"401 without a token", FakeAccountService::json(401, R"({"error":"who?"})"), 401, "who?"},
        {"redirect", Reply::redirect(302, elsewhere.url("/session/start").toEncoded()), 302,
         "Could not start session"},
        {"success with a list", FakeAccountService::json(200, "[1,2]"), std::nullopt,
         "Could not start session"},
        {"success with a text", Reply::ok("started"), std::nullopt, "Could not start session"},
    };
    for (const auto& c : cases) {
        service.answerOnce("POST", "/session/start", c.reply);
        const auto failure = apiFailure(api.startSession());
        ASSERT_TRUE(failure.has_value()) << c.name;
        EXPECT_EQ(failure->statusCode(), c.status) << c.name;
        EXPECT_EQ(failure->message(), c.message) << c.name;
    }
    // The 302 is reported as a failure and not followed. The 401 in the table signed nobody out,
    // because no token was stored.
    EXPECT_EQ(elsewhere.connections, 0);
    EXPECT_EQ(expired, 0);
    EXPECT_EQ(WorkerApi::wrap(503, QByteArrayLiteral(R"({"error":"busy"})"), "f").toString(),
              "WorkerApiException(503): busy");
    // A missing status is printed as "null", which keeps it apart from any real code.
    EXPECT_EQ(WorkerApi::wrap(std::nullopt, {}, "Sign-in failed").toString(),
              "WorkerApiException(null): Sign-in failed");
}

TEST_F(WorkerApiTest, NoHttpAnswerMeansNoStatus) {
    testing::RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    WorkerApi unreachable(tokens, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(refusing.port())),
                          WorkerApi::Limits{}, scheduler);
    auto failure = apiFailure(unreachable.verifyEmailOtp("user@example.com", "123456"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->toString(), "WorkerApiException(null): Sign-in failed");

    // The network layer itself tries a reset request once more.
    service.answer("POST", "/session/start", FakeAccountService::reset());
    // The reset is scripted with answer() and not answerOnce(), so the second attempt meets it too
    // and the call ends without a status.
    failure = apiFailure(api.startSession());
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->statusCode(), std::nullopt);

    // An answer that never comes ends with the receive limit ...
    service.answer("GET", "/notice", FakeAccountService::silence());
    // The retried reset has already added requests, so the wait below counts from here and not
    // from a fixed number.
    auto before = service.requests().size();
    auto pending = api.getNotice();
    // The clock moves only once the request has arrived, so the call is already waiting for its
    // answer when the limit strikes. The task needs no await to get that far, since a QCoro::Task
    // starts running as soon as it is created.
    ASSERT_TRUE(received(before + 1));
    scheduler.advance(15s);
    failure = apiFailure(std::move(pending));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->toString(), "WorkerApiException(null): Could not check for notices");

    // ... and a trickling one with the limit on the whole exchange.
    WorkerApi::Limits limits;
    // With the connect and receive limits at 30 s, moving the clock by 12 s can reach only the
    // total limit.
    limits.connect = 30s;
    limits.receive = 30s;
    limits.total = 12s;
    WorkerApi hurried(tokens, service.baseAddress(), limits, scheduler);
    before = service.requests().size();
    pending = hurried.getNotice();
    ASSERT_TRUE(received(before + 1));
    scheduler.advance(12s);
    failure = apiFailure(std::move(pending));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->statusCode(), std::nullopt);
}

TEST_F(WorkerApiTest, SignInAnswersNeedATokenAndAnEmailText) {
    service.answerOnce(
        "POST", "/auth/email/verify",
        FakeAccountService::json(200, R"({"token":"T9","email":"srv@example.com"})"));
    const auto result = runTask(api.verifyEmailOtp("user@example.com", "123456"));
    EXPECT_EQ(result, (SignInResult{"srv@example.com", "T9"}));
    EXPECT_TRUE(secure->values.isEmpty()) << "storing is the caller's job";

    // A missing email, a token that is a number, a null email and an empty body all break the same
    // rule: both fields must be there as text.
    for (const char* body : {R"({"token":"T9"})", R"({"token":5,"email":"a@b.c"})",
                             R"({"token":"T9","email":null})", ""}) {
        service.answerOnce("POST", "/auth/redeem", FakeAccountService::json(200, body));
        EXPECT_TRUE(failsOnFormat(api.authRedeem("otc"))) << body;
    }
    // The code request reads nothing of its answer: no body is no failure.
    for (const Reply& reply : {Reply::ok(), Reply::withStatus(204)}) {
        service.answerOnce("POST", "/auth/email/request", reply);
        EXPECT_NO_THROW(runTask(api.requestEmailOtp("user@example.com")))
            << reply.body.toStdString();
    }
    service.answerOnce("POST", "/session/start", Reply::ok());
    // The session start does need a body. An empty one is a format failure, while a list or plain
    // text ends in a WorkerApiException without a status.
    EXPECT_TRUE(failsOnFormat(api.startSession()));
    service.answerOnce("POST", "/session/start",
                       FakeAccountService::json(200, R"({"smart_proxy_domains":"a.com"})"));
    // The domains must come as a list; a single text is not taken as a list of one.
    EXPECT_TRUE(failsOnFormat(api.startSession()));
}

TEST_F(WorkerApiTest, TheSessionAnswerIsReadWhole) {
    service.answerOnce("POST", "/session/start",
                       FakeAccountService::json(200, R"({"sub_url":"https://sub.example.com/u/1",
            "config":{"fakeDnsDefault":false},"notice":{"id":"n1","message":"Hello"},
            "smart_proxy_domains":["A.example"]})"));
    const auto session = runTask(api.startSession());
    EXPECT_EQ(session.subUrl, "https://sub.example.com/u/1");
    EXPECT_FALSE(session.config.fakeDnsDefault);
    ASSERT_TRUE(session.notice.has_value());
    EXPECT_EQ(session.notice->id, "n1");
    // Domains are stored in lower case: "A.example" arrives as "a.example".
    EXPECT_EQ(session.smartProxyDomains, QStringList({"a.example"}));
}

TEST_F(WorkerApiTest, NoticeAnswers) {
    // No notice is a normal result. A missing or null field, an empty body, a 204 and a notice
    // with an empty message all give nullopt, whereas the session start rejects an empty body.
    for (const Reply& reply :
         {FakeAccountService::json(200, "{}"), FakeAccountService::json(200, R"({"notice":null})"),
          Reply::ok(), Reply::withStatus(204),
          FakeAccountService::json(200, R"({"notice":{"id":"n1","message":""}})")}) {
        service.answerOnce("GET", "/notice", reply);
        EXPECT_EQ(runTask(api.getNotice()), std::nullopt) << reply.body.toStdString();
    }
    service.answerOnce("GET", "/notice",
                       FakeAccountService::json(
                           200, R"({"notice":{"id":"n1","message":"Hi","severity":"error"}})"));
    const auto notice = runTask(api.getNotice());
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->severity, "error");

    // A notice that is present but has the wrong type must fail and not pass for "no notice".
    for (const char* body :
         {R"({"notice":[]})", R"({"notice":"soon"})", R"({"notice":{"id":5,"message":"Hi"}})"}) {
        service.answerOnce("GET", "/notice", FakeAccountService::json(200, body));
        EXPECT_TRUE(failsOnFormat(api.getNotice())) << body;
    }
}

TEST_F(WorkerApiTest, AnswersBeyondTheLimitsAreFormatFailures) {
    WorkerApi::Limits limits;
    // The body below is valid JSON of 88 bytes, 22 before the padding, 64 of padding and 2 after
    // it, so only its size can make it fail.
    limits.maxBodyBytes = 64;
    WorkerApi small(tokens, service.baseAddress(), limits, scheduler);
    service.answerOnce(
        "GET", "/notice",
        FakeAccountService::json(200, R"({"notice":null,"pad":")" + QByteArray(64, 'x') + "\"}"));
    EXPECT_TRUE(failsOnFormat(small.getNotice()));

    // Well-formed and only 1206 bytes long, but nested 601 levels deep, so it is the depth that is
    // refused.
    const QByteArray deep = "{\"a\":" + QByteArray(600, '[') + QByteArray(600, ']') + "}";
    service.answerOnce("GET", "/notice", FakeAccountService::json(200, deep));
    EXPECT_TRUE(failsOnFormat(api.getNotice()));
    service.answerOnce("GET", "/notice", FakeAccountService::json(200, R"({"notice":null})"));
    // These 15 bytes fit into the limit of 64, and the client still works after having refused an
    // answer.
    EXPECT_EQ(runTask(small.getNotice()), std::nullopt);
}

TEST_F(WorkerApiTest, A401SignsOutOnlyWhenASessionCallCarriedTheStoredToken) {
    // A sign-in call: the store stays, nothing is called.
    signIn();
    service.answer("POST", "/auth/email/verify",
                   FakeAccountService::json(401, R"({"message":"bad code"})"));
    auto failure = apiFailure(api.verifyEmailOtp("user@example.com", "000000"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->toString(), "WorkerApiException(401): bad code");
    // Token and email are both still there: a 401 to a sign-in call is about the code that was
    // typed, not about the stored session.
    EXPECT_EQ(secure->values.size(), 2);
    EXPECT_EQ(expired, 0);

    // The session start with the stored token: signed out, once.
    service.answer("POST", "/session/start", Reply::withStatus(401));
    failure = apiFailure(api.startSession());
    ASSERT_TRUE(failure.has_value());
    // The 401 has no body, so the fallback text shows. The sign-out happens in addition to the
    // exception and does not replace it.
    EXPECT_EQ(failure->toString(), "WorkerApiException(401): Could not start session");
    EXPECT_TRUE(secure->values.isEmpty());
    EXPECT_EQ(expired, 1);

    // Without a token nothing changes.
    secure->values = {{QStringLiteral("user_email"), QStringLiteral("u@example.com")}};
    service.answer("GET", "/notice", FakeAccountService::json(401, R"({"error":"no token"})"));
    failure = apiFailure(api.getNotice());
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->statusCode(), 401);
    // The email on its own stays: a call that carried no token has no session to end.
    EXPECT_EQ(secure->values.size(), 1);
    EXPECT_EQ(expired, 1);

    // Overlapping rejections of one token sign out once.
    signIn();
    // Both calls are started before either is awaited, and the 401 scripted above still answers
    // them. The first rejection clears the store; the second finds its token gone and leaves the
    // callback alone, so the count goes from 1 to 2 and not to 3.
    auto first = api.startSession();
    auto second = api.startSession();
    EXPECT_TRUE(apiFailure(std::move(first)).has_value());
    EXPECT_TRUE(apiFailure(std::move(second)).has_value());
    EXPECT_TRUE(secure->values.isEmpty());
    EXPECT_EQ(expired, 2);
}

TEST_F(WorkerApiTest, ALate401KeepsTheTokenOfANewerSignIn) {
    signIn(QStringLiteral("T1"));
    service.answer("POST", "/session/start", Reply::withStatus(401).after(200ms));
    auto pending = api.startSession();
    // Once the request has arrived it has left with T1, so the save below can't change what the
    // call sent. The delayed answer keeps the call open meanwhile.
    ASSERT_TRUE(received(1));
    ASSERT_TRUE(runTask(tokens->save(QStringLiteral("T2"), QStringLiteral("v@example.com"))));
    const auto failure = apiFailure(std::move(pending));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->statusCode(), 401);
    // A 401 ends the session only while the store still holds the token that was rejected. It was
    // sent for T1, so T2 and its session stay.
    EXPECT_EQ(secure->values.value("jwt_token"), "T2");
    EXPECT_EQ(expired, 0);
}

TEST_F(WorkerApiTest, ARefreshedTokenIsStoredBeforeTheCallerResumes) {
    signIn(QStringLiteral("T1"));
    service.answerOnce("POST", "/session/start", withRefresh("{}", {"T2"}));
    EXPECT_EQ(runTask(storedTokenWhenResumed(&api, secure.get())), "T2");
    // The refreshed token is stored together with the email already there, as the answer doesn't
    // name one.
    EXPECT_EQ(secure->values.value("user_email"), "u@example.com");

    service.answerOnce("GET", "/notice", FakeAccountService::json(200, "{}"));
    runTask(api.getNotice());
    // The next call reads the store again and so sends the new token without a new sign-in.
    EXPECT_EQ(service.requests().last().header("Authorization"), "Bearer T2");
}

TEST_F(WorkerApiTest, UnusableRefreshHeadersStoreNothing) {
    struct Case {
        const char* name;
        std::optional<QString> email;
        Reply reply;
    };
    // A refreshed token needs a stored email to be saved with, a successful answer and exactly one
    // usable value. A comma is refused because HTTP joins repeated headers as "T2, T3", which
    // leaves open which of the two counts.
    const Case cases[] = {
        {"no stored e-mail", std::nullopt, withRefresh("{}", {"T2"})},
        {"an empty stored e-mail", QString(), withRefresh("{}", {"T2"})},
        {"an empty header", "u@example.com", withRefresh("{}", {""})},
        {"a comma", "u@example.com", withRefresh("{}", {"T2, T3"})},
        {"sent twice", "u@example.com", withRefresh("{}", {"T2", "T3"})},
        {"on a failure", "u@example.com",
         [] {
             Reply reply = withRefresh("{}", {"T2"});
             reply.status = 400;
             return reply;
         }()},
    };
    for (const auto& c : cases) {
        // Set anew for each case, so a token stored wrongly in one can't carry over into the next.
        secure->values = {{QStringLiteral("jwt_token"), QStringLiteral("T1")}};
        if (c.email) {
            secure->values.insert(QStringLiteral("user_email"), *c.email);
        }
        service.answerOnce("POST", "/session/start", c.reply);
        try {
            // Only the 400 case is expected to throw here; what matters is the store afterwards.
            // An exception of another type would still fail the test.
            runTask(api.startSession());
        } catch (const WorkerApiException&) {
        }
        EXPECT_EQ(secure->values.value("jwt_token"), "T1") << c.name;
    }
}

TEST_F(WorkerApiTest, ASignOutDuringARefreshingCallStaysSignedOut) {
    signIn(QStringLiteral("T1"));
    service.answer("POST", "/session/start", withRefresh("{}", {"T2"}).after(200ms));
    auto pending = api.startSession();
    ASSERT_TRUE(received(1));
    // The sign-out falls between the request and its answer. The answer then brings T2, and
    // storing it would sign the user in again.
    ASSERT_TRUE(runTask(tokens->clear()));
    // The call itself still succeeds; only its refreshed token is dropped.
    runTask(std::move(pending));
    EXPECT_TRUE(secure->values.isEmpty());
}

TEST_F(WorkerApiTest, TheErrorValueIsAnAccountErrorWithTheStatus) {
    const WorkerApiException withStatus(QStringLiteral("bad code"), 401);
    const WorkerApiException withoutStatus(QStringLiteral("Sign-in failed"), std::nullopt);
    // The conversion starts from an exception_ptr, so it has to recognise the exception's type and
    // carry over its status and text.
    const auto reported = AnyError::fromException(std::make_exception_ptr(withStatus));
    EXPECT_EQ(reported.kind, ErrorKind::accountApi);
    EXPECT_EQ(reported.code, 401);
    EXPECT_EQ(reported.text, "WorkerApiException(401): bad code");
    EXPECT_TRUE(ReportFilters::canSendEvent(reported));

    const auto dropped = AnyError::fromException(std::make_exception_ptr(withoutStatus));
    EXPECT_EQ(dropped.kind, ErrorKind::accountApi);
    EXPECT_EQ(dropped.code, std::nullopt);
    // Without a status there was no usable answer from the service, and such a failure is kept out
    // of the reports.
    EXPECT_FALSE(ReportFilters::canSendEvent(dropped));
}

TEST_F(WorkerApiTest, NoLogLineCarriesATokenACodeOrABody) {
    // Recording starts before the first call. The calls then cover a sign-in, a token refresh, a
    // wrongly typed field, a body that isn't JSON and a 401 with a token stored.
    testing::ScopedLogRecorder log;
    service.answerOnce(
        "POST", "/auth/email/verify",
        FakeAccountService::json(200, R"({"token":"SECRET-T1","email":"body@example.com"})"));
    runTask(api.verifyEmailOtp("typed@example.com", "987654"));
    signIn(QStringLiteral("SECRET-T1"), QStringLiteral("body@example.com"));
    service.answerOnce("POST", "/session/start",
                       withRefresh(R"({"sub_url":"https://BODY-MARK.example"})", {"SECRET-T2"}));
    runTask(api.startSession());
    service.answerOnce("POST", "/session/start",
                       FakeAccountService::json(200, R"({"vless":5,"x":"BODY-MARK"})"));
    EXPECT_TRUE(failsOnFormat(api.startSession()));
    service.answerOnce("GET", "/notice", Reply{200, {}, "BODY-MARK not json"});
    EXPECT_TRUE(apiFailure(api.getNotice()).has_value());
    service.answerOnce("POST", "/session/start",
                       FakeAccountService::json(401, R"({"error":"BODY-MARK"})"));
    EXPECT_TRUE(apiFailure(api.startSession()).has_value());
    // Shows that the last call really took the sign-out path, so its log lines are among those
    // checked.
    EXPECT_EQ(expired, 1);

    // With no records the loop below would check nothing and still pass.
    ASSERT_FALSE(log.records().empty());
    for (const auto& record : log.records()) {
        const QString text = record.message + ' ' + (record.error ? record.error->text : QString());
        // The prefix "SECRET-T" matches both the first token and the refreshed one, and
        // "@example.com" matches the typed address as well as the answered one.
        for (const char* secret : {"SECRET-T", "987654", "BODY-MARK", "@example.com"}) {
            EXPECT_FALSE(text.contains(QLatin1String(secret))) << text.toStdString();
        }
    }
}

TEST(WorkerApiProvider, OneSecretClientOnTheOverriddenAddressAndTheSharedStore) {
    FakeAccountService service;
    // The address and the platform are replaced before the container is created, so its providers
    // start out with the fakes.
    testing::AccountServiceOverride address(service.baseAddress());
    testing::FakePlatformRegistry platform;
    platform.secure->values.insert(QStringLiteral("jwt_token"), QStringLiteral("T1"));
    ProviderContainer container({platform.override()});

    const auto api = container.read(workerApiProvider);
    // The second read must return the same object, so every reader of this container shares one
    // client and one token store.
    EXPECT_EQ(api, container.read(workerApiProvider));
    EXPECT_EQ(api->tokenStore(), container.read(accountTokenStoreProvider));
    EXPECT_EQ(api->baseAddress(), service.baseAddress());
    EXPECT_TRUE(workerApiProvider.options().secret);
    EXPECT_TRUE(accountTokenStoreProvider.options().secret);

    service.answer("GET", "/notice", FakeAccountService::json(200, "{}"));
    EXPECT_EQ(runTask(api->getNotice()), std::nullopt);
    ASSERT_EQ(service.requests().size(), 1);
    // The token was put into the platform's fake store, so finding it in the request proves the
    // whole chain from store to client.
    EXPECT_EQ(service.requests()[0].header("Authorization"), "Bearer T1");
}

}  // namespace
}  // namespace velqor
