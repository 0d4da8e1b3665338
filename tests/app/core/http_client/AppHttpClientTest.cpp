/*
 * Drives AppHttpClient against loopback servers and checks its choice of proxy or direct route,
 * its redirects, body decoding, retries, time-outs and failure kinds. The connections are real but
 * the clock is not: a retry wait or time-out runs out when a test calls scheduler.advance().
 * start() launches a request and returns at once, so a test can move the clock or cancel while it
 * is under way; finish() then pumps the event loop until the result is there. The servers record
 * what they were asked, which shows the route taken and the number of attempts.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>

#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QMap>
#include <QTemporaryDir>

#include "core/async/FireAndForget.h"
#include "core/http_client/AppHttpClient.h"
#include "core/logger/LogRoot.h"
#include "support/EventLoop.h"
#include "support/FakeTimerScheduler.h"
#include "support/GzipBody.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingLogPrinter.h"

using namespace velqor;
using velqor::testing::LoopbackHttpServer;
using velqor::testing::processEventsUntil;
using Reply = LoopbackHttpServer::Reply;
using ms = std::chrono::milliseconds;

namespace {

const QString userAgent = QStringLiteral("Velqor/1.0.0 (linux) like ClashMeta v2ray sing-box");
// Both given to the client and used by RecordingScheduler to recognise a request time-out, so the
// two uses must share one value.
constexpr ms timeout{15000};

// Moves time by hand and remembers every wait it was asked for.
class RecordingScheduler : public velqor::testing::FakeTimerScheduler {
  public:
    // Notes the delay and leaves the timer to the base class. The list is in the order of asking
    // and keeps waits that were cancelled later, until a test clears it.
    Subscription schedule(ms delay, std::function<void()> callback) override {
        delays.push_back(delay);
        return FakeTimerScheduler::schedule(delay, std::move(callback));
    }
    // The waits asked for other than the requests' and the probe's time-outs.
    std::vector<ms> retryWaits() const {
        std::vector<ms> waits;
        for (auto delay : delays) {
            // Waits are told apart by length alone: of 5000, 15000, 15000 and 1000 ms just the
            // 1000 is answered. A retry wait as long as the probe's or the request's time-out
            // would be lost here.
            if (delay != timeout && delay != ms(5000)) {
                waits.push_back(delay);
            }
        }
        return waits;
    }
    // How many request time-outs were armed; a sent request re-arms its own.
    std::size_t timeoutsArmed() const {
        return static_cast<std::size_t>(std::count(delays.begin(), delays.end(), timeout));
    }
    std::vector<ms> delays;
};

// A free coroutine with parameters by value, so the task and a share of the slot live in its frame
// for as long as the request runs.
template <class T>
QCoro::Task<void> store(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> slot) {
    *slot = co_await std::move(task);
}

// Starts `task`; its result lands in the returned slot.
template <class T>
std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task) {
    auto slot = std::make_shared<std::optional<T>>();
    fireAndForget(store(std::move(task), slot));
    return slot;
}

// Moves the result out, so call it once for each slot. The throw is needed besides the
// expectation, which would let the test go on to read an empty slot.
template <class T>
T finish(const std::shared_ptr<std::optional<T>>& slot) {
    EXPECT_TRUE(processEventsUntil([&] { return slot->has_value(); }));
    if (!slot->has_value()) {
        throw std::runtime_error("request did not finish");
    }
    return std::move(**slot);
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort() {
    // The server is opened just to be given a port number and then closed, so a connection to that
    // port is refused instead of left waiting.
    LoopbackHttpServer server;
    const auto port = server.port();
    server.close();
    return port;
}

class AppHttpClientTest : public ::testing::Test {
  protected:
    // Declared before the client, which sets its timers on it, and so destroyed after it.
    RecordingScheduler scheduler;
    AppHttpClient client{timeout, userAgent, scheduler};
};

TEST_F(AppHttpClientTest, GoesDirectlyWhileTheProxyPortIsClosed) {
    LoopbackHttpServer target([](const auto&) { return Reply::ok("direct"); });
    client.setProxyPort(closedPort());

    const auto result = finish(start(client.get(target.url("/sub?x=1"))));

    ASSERT_TRUE(result) << result.error().what();
    EXPECT_EQ(result->statusCode, 200);
    EXPECT_EQ(result->body, QByteArray("direct"));
    ASSERT_EQ(target.requests.size(), 1);
    EXPECT_EQ(target.requests[0].method, QByteArray("GET"));
    // A direct request names just path and query; one sent to a proxy carries the whole address,
    // as the next test shows.
    EXPECT_EQ(target.requests[0].target, QByteArray("/sub?x=1"));
    EXPECT_EQ(target.requests[0].header("User-Agent"), userAgent.toUtf8());
    EXPECT_FALSE(target.requests[0].hasHeader("Authorization"));
}

TEST_F(AppHttpClientTest, GoesThroughLocalhostOnTheMixedPortWhenItIsOpen) {
    // Has no answer of its own set: the proxy replies itself, so a request arriving here would
    // mean that the proxy was passed by.
    LoopbackHttpServer target;
    LoopbackHttpServer proxy([](const auto&) { return Reply::ok("proxied"); });
    client.setProxyPort(proxy.port());
    EXPECT_EQ(client.proxyRule(), QStringLiteral("PROXY localhost:%1; DIRECT").arg(proxy.port()));

    const auto result = finish(start(client.get(target.url("/sub"))));

    ASSERT_TRUE(result) << result.error().what();
    EXPECT_EQ(result->body, QByteArray("proxied"));
    EXPECT_TRUE(target.requests.isEmpty());
    ASSERT_EQ(proxy.requests.size(), 1);
    EXPECT_EQ(proxy.requests[0].target, target.url("/sub").toEncoded());
    EXPECT_EQ(proxy.requests[0].header("User-Agent"), userAgent.toUtf8());
    EXPECT_GE(proxy.connections, 2);  // the probe, then the request
}

TEST_F(AppHttpClientTest, FallsBackToADirectConnectionWhenTheProxyFails) {
    LoopbackHttpServer target([](const auto&) { return Reply::ok("direct"); });
    // Accepts the connection, so the probe finds the port open and the proxy is chosen; the
    // failure comes when the request is sent.
    LoopbackHttpServer proxy([](const auto&) { return Reply::closeConnection(); });
    client.setProxyPort(proxy.port());

    const auto result = finish(start(client.get(target.url("/sub"))));

    ASSERT_TRUE(result) << result.error().what();
    EXPECT_EQ(result->body, QByteArray("direct"));
    EXPECT_FALSE(proxy.requests.isEmpty());
    EXPECT_EQ(target.requests.size(), 1);
    EXPECT_TRUE(scheduler.retryWaits().empty());  // a fall-back, not a retry
}

TEST_F(AppHttpClientTest, APortChangeAppliesToTheNextRequestAndIsLogged) {
    auto recorder = std::make_shared<velqor::testing::RecordingLogPrinter>();
    LogRoot::configure(LoggerLevel::all, recorder);
    LoopbackHttpServer target;
    LoopbackHttpServer first([](const auto&) { return Reply::ok("first"); });
    LoopbackHttpServer second([](const auto&) { return Reply::ok("second"); });

    client.setProxyPort(first.port());
    EXPECT_EQ(finish(start(client.get(target.url())))->body, QByteArray("first"));
    client.setProxyPort(second.port());
    EXPECT_EQ(client.port(), second.port());
    // Same client and same address as before, so just the new port can account for the other
    // answer.
    EXPECT_EQ(finish(start(client.get(target.url())))->body, QByteArray("second"));

    EXPECT_EQ(first.requests.size(), 1);
    EXPECT_EQ(second.requests.size(), 1);
    const auto expected = QStringLiteral("setting proxy port: [%1]").arg(second.port());
    bool logged = false;
    for (const auto& record : recorder->records) {
        logged |= record.loggerName == QStringLiteral("AppHttpClient") &&
                  record.level == LoggerLevel::debug && record.message == expected;
    }
    EXPECT_TRUE(logged);
}

TEST_F(AppHttpClientTest, SendsBasicAuthorisationAndDropsItWhenARedirectLeavesTheOrigin) {
    LoopbackHttpServer other([](const auto&) { return Reply::ok("elsewhere"); });
    // Another port on the same host is another origin, which is enough for the credentials to be
    // dropped.
    const QByteArray away = other.url("/landing").toEncoded();
    LoopbackHttpServer origin([away](const LoopbackHttpServer::Request& request) {
        if (request.target == "/same") {
            return Reply::redirect(302, "/final");
        }
        if (request.target == "/away") {
            return Reply::redirect(307, away);
        }
        return Reply::ok("here");
    });
    const auto withCredentials = [&](const QString& path) {
        QUrl url = origin.url(path);
        url.setUserInfo(QStringLiteral("user:pass"));
        return url;
    };
    // What Basic authorisation makes of the user info above: the scheme's name, then "user:pass"
    // in Base64.
    const QByteArray basic = "Basic dXNlcjpwYXNz";

    const auto same = finish(start(client.get(withCredentials("/same"))));
    ASSERT_TRUE(same) << same.error().what();
    EXPECT_EQ(same->body, QByteArray("here"));
    ASSERT_EQ(origin.requests.size(), 2);
    EXPECT_EQ(origin.requests[0].header("Authorization"), basic);
    EXPECT_EQ(origin.requests[1].target, QByteArray("/final"));
    EXPECT_EQ(origin.requests[1].header("Authorization"), basic);

    const auto left = finish(start(client.get(withCredentials("/away"))));
    ASSERT_TRUE(left) << left.error().what();
    EXPECT_EQ(left->body, QByteArray("elsewhere"));
    // Index 2, because "/same" and "/final" were the first two requests this server saw.
    EXPECT_EQ(origin.requests[2].header("Authorization"), basic);
    ASSERT_EQ(other.requests.size(), 1);
    EXPECT_FALSE(other.requests[0].hasHeader("Authorization"));
    EXPECT_EQ(left->url, other.url("/landing"));

    // No user info in this address: credentials of the earlier requests to the same origin must
    // not be sent along.
    const auto plain = finish(start(client.get(origin.url("/plain"))));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(origin.requests.last().hasHeader("Authorization"));
}

// Names of the table below resolve as it says ("localhost" as the system
// has it); every other name resolves to nothing.
QCoro::Task<QList<QHostAddress>> redirectTableLookup(QString host) {
    static const QMap<QString, QStringList> names = {
        {QStringLiteral("public.test"), {QStringLiteral("203.0.113.7")}},
        {QStringLiteral("lan-a.test"), {QStringLiteral("192.168.1.10")}},
        {QStringLiteral("lan-b.test"), {QStringLiteral("10.0.0.5")}},
        {QStringLiteral("cgnat.test"), {QStringLiteral("100.64.0.9")}},
        {QStringLiteral("v6-lan.test"), {QStringLiteral("fd00::5")}},
        {QStringLiteral("both.test"), {QStringLiteral("203.0.113.8"), QStringLiteral("127.0.0.1")}},
    };
    QList<QHostAddress> addresses;
    // Asked of the system because the answer may hold IPv4, IPv6 or both.
    if (host == QLatin1String("localhost")) {
        addresses = QHostInfo::fromName(host).addresses();
    }
    for (const QString& text : names.value(host)) {
        addresses.append(QHostAddress(text));
    }
    co_return addresses;
}

// A redirect may not lead more internal than the server that sent it,
// judged on what the names resolve to: the core's own port, behind a name
// as much as behind a literal, is out of a public server's reach. Every
// request goes to a loopback server standing as the proxy on the mixed
// port, which answers "/to?<address>" with a redirect there and anything
// else with the host it was asked for.
TEST_F(AppHttpClientTest, ARedirectInwardsIsRefusedOnWhatItsNameResolvesTo) {
    LoopbackHttpServer proxy([](const LoopbackHttpServer::Request& request) {
        const QUrl target = QUrl::fromEncoded(request.target);
        if (target.path() == QLatin1String("/to")) {
            return Reply::redirect(
                302, QByteArray::fromPercentEncoding(target.query(QUrl::FullyEncoded).toLatin1()));
        }
        return Reply::ok(target.host().toUtf8());
    });
    client.setProxyPort(proxy.port());
    client.setHostLookup(redirectTableLookup);
    // Nothing listens on this port, so a request that went there directly would fail instead of
    // being answered by the proxy.
    const QString core = QString::number(closedPort());
    struct Case {
        QString from;
        QString to;
        const char* reached;  // the host that answered; none when refused
    };
    // From a public server, loopback, unspecified, private, shared and link-local targets are
    // refused, as names or literals and also as IPv4 mapped into IPv6. "both.test" is refused
    // because one of its two addresses is loopback. A private server may lead to another private
    // one but not to loopback or link-local, and loopback may lead to loopback. A name that
    // resolves to nothing is let through to the proxy.
    const Case cases[] = {
        {"public.test", "http://localhost:" + core + "/", nullptr},
        {"public.test", "http://127.0.0.1:" + core + "/", nullptr},
        {"public.test", "http://[::ffff:127.0.0.1]:" + core + "/", nullptr},
        {"public.test", "http://0.0.0.0:" + core + "/", nullptr},
        {"public.test", "http://both.test/", nullptr},
        {"public.test", "http://lan-a.test/", nullptr},
        {"public.test", "http://cgnat.test/", nullptr},
        {"public.test", "http://[fd00::1]/", nullptr},
        {"public.test", "http://169.254.169.254/latest/meta-data/", nullptr},
        {"lan-a.test", "http://localhost:" + core + "/", nullptr},
        {"lan-a.test", "http://169.254.169.254/", nullptr},
        // Not inwards: allowed.
        {"public.test", "http://public.test/done", "public.test"},
        {"public.test", "http://unknown.test/", "unknown.test"},
        {"lan-a.test", "http://lan-b.test/", "lan-b.test"},
        {"lan-a.test", "http://v6-lan.test/", "v6-lan.test"},
        {"lan-a.test", "http://public.test/", "public.test"},
        {"127.0.0.1:" + core, "http://localhost:" + core + "/", "localhost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.from + " -> " + c.to).toStdString());
        // Client, proxy and scheduler serve all cases, so the records must start empty for the
        // counts below to hold.
        proxy.requests.clear();
        scheduler.delays.clear();
        // The target is percent-encoded so that its own colons and slashes stay inside the query
        // of the first address.
        const QUrl from(QStringLiteral("http://%1/to?%2")
                            .arg(c.from, QString::fromLatin1(QUrl::toPercentEncoding(c.to))));
        const auto result = finish(start(client.get(from)));
        if (c.reached == nullptr) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().kind(), HttpClientError::Kind::unsupportedRedirect)
                << result.error().what();
            EXPECT_EQ(proxy.requests.size(), 1);  // neither followed nor asked again
            EXPECT_TRUE(scheduler.retryWaits().empty());
        } else {
            ASSERT_TRUE(result) << result.error().what();
            EXPECT_EQ(result->body, QByteArray(c.reached));
            // The redirecting request and the one that followed it.
            EXPECT_EQ(proxy.requests.size(), 2);
        }
    }
}

// A gzip or deflate body is decoded as it arrives and its limit counts the
// decoded bytes; a body that does not decode is refused and not asked for
// again.
TEST_F(AppHttpClientTest, CodedBodiesAreDecodedAndHeldToTheirLimit) {
    using Kind = HttpClientError::Kind;
    // 16 bytes a hundred times, so 1600 decoded bytes: within 4096 even when doubled to 3200, but
    // over 1024. Being so repetitive, its gzip form is far below 1024, so the limit case can fail
    // on nothing but the decoded size.
    const QByteArray text = QByteArray("vless://a@h:1#A\n").repeated(100);
    const QByteArray gzip = velqor::testing::gzipped(text);
    QByteArray cut = gzip;
    // A gzip stream ends in 8 bytes of checksum and length; cutting 10 takes those and the end of
    // the compressed data.
    cut.chop(10);
    QByteArray corrupt = gzip;
    // A gzip header without optional fields is 10 bytes long, so the changed byte lies behind it
    // and the stream still starts as valid gzip.
    corrupt[20] = static_cast<char>(corrupt[20] ^ 0x55);
    struct Case {
        const char* what;
        QByteArray coding;
        QByteArray body;
        qint64 limit;
        std::optional<Kind> fails;
        QByteArray decoded;
    };
    const Case cases[] = {
        {"gzip", "gzip", gzip, 4096, std::nullopt, text},
        {"x-gzip", "x-gzip", gzip, 4096, std::nullopt, text},
        {"deflate (zlib)", "deflate", velqor::testing::gzipped(text, 15), 4096, std::nullopt, text},
        {"two gzip members", "gzip", gzip + gzip, 4096, std::nullopt, text + text},
        {"plain", "", text, 4096, std::nullopt, text},
        {"over the limit once decoded", "gzip", gzip, 1024, Kind::bodyTooLarge, {}},
        {"cut short", "gzip", cut, 4096, Kind::badResponse, {}},
        {"corrupt", "gzip", corrupt, 4096, Kind::badResponse, {}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server([&](const auto&) {
            const Reply reply = Reply::ok(c.body);
            // An empty coding stands for a reply without the header, not for one with an empty
            // header.
            return c.coding.isEmpty() ? reply : reply.withHeader("Content-Encoding", c.coding);
        });
        scheduler.delays.clear();
        // Each case has a file of its own, so what an earlier one saved cannot be taken for this
        // one's result.
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        const auto result =
            finish(start(client.download(server.url(), path, CancellationToken(), std::nullopt,
                                         AppHttpClient::DownloadLimits{c.limit, ms(0)})));
        ASSERT_EQ(server.requests.size(), 1);
        EXPECT_EQ(server.requests[0].header("Accept-Encoding"), QByteArray("gzip, deflate"));
        EXPECT_TRUE(scheduler.retryWaits().empty());
        if (c.fails) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().kind(), *c.fails) << result.error().what();
            // Bytes decoded before the failure must not be left under the target name.
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        ASSERT_TRUE(result) << result.error().what();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.decoded);
    }
}

TEST_F(AppHttpClientTest, RetriesA503ThreeTimesAfterOneTwoAndThreeSeconds) {
    int answered = 0;
    LoopbackHttpServer target([&answered](const auto&) {
        // Answers 503 to requests 1 to 3 and succeeds on the fourth.
        return ++answered <= 3 ? Reply::withStatus(503) : Reply::ok("ok");
    });
    const auto pending = start(client.get(target.url()));

    for (int retry = 1; retry <= 3; ++retry) {
        const ms wait = std::chrono::seconds(retry);
        // The wait is armed once the 503 has come in over the real connection, so the event loop
        // has to run before the clock may move.
        ASSERT_TRUE(processEventsUntil([&] {
            return scheduler.retryWaits().size() == static_cast<std::size_t>(retry);
        })) << "no wait before retry "
            << retry;
        EXPECT_EQ(scheduler.retryWaits().back(), wait);
        EXPECT_EQ(target.requests.size(), retry);
        // Sending again arms new timers, so a longer list shows a new attempt without waiting for
        // the server. For the first retry the list must not grow at 999 ms and must have grown at
        // 1000 ms.
        const auto asked = scheduler.delays.size();
        scheduler.advance(wait - ms(1));
        EXPECT_EQ(scheduler.delays.size(), asked) << "sent again before the wait passed";
        scheduler.advance(ms(1));
        EXPECT_GT(scheduler.delays.size(), asked) << "not sent again after the wait";
    }
    const auto result = finish(pending);

    ASSERT_TRUE(result) << result.error().what();
    EXPECT_EQ(result->statusCode, 200);
    // The first request and its three retries.
    EXPECT_EQ(target.requests.size(), 4);
    EXPECT_EQ(scheduler.retryWaits(), (std::vector<ms>{ms(1000), ms(2000), ms(3000)}));
}

TEST_F(AppHttpClientTest, A404FailsAtOnceWithoutCredentialsInItsText) {
    LoopbackHttpServer target([](const auto&) { return Reply::withStatus(404); });
    QUrl url = target.url("/missing");
    // Puts a name and a password into the address, which an error text quoting that address would
    // give away.
    url.setUserInfo(QStringLiteral("someone:topsecret"));

    const auto result = finish(start(client.get(url)));

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), HttpClientError::Kind::badResponse);
    EXPECT_EQ(result.error().statusCode(), 404);
    // Unlike a 503, a 404 is not asked again.
    EXPECT_EQ(target.requests.size(), 1);
    EXPECT_TRUE(scheduler.retryWaits().empty());
    for (const auto& text : {result.error().toString(), result.error().toAnyError().text}) {
        EXPECT_FALSE(text.contains(QStringLiteral("topsecret"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("someone"))) << text.toStdString();
    }
}

TEST_F(AppHttpClientTest, CancellingDuringARetryWaitGivesTheFailureAtOnce) {
    LoopbackHttpServer target([](const auto&) { return Reply::withStatus(503); });
    CancellationToken token;
    const auto pending = start(client.get(target.url(), token));
    // The client must already be in its wait, or the cancel would hit the request itself and give
    // another failure.
    ASSERT_TRUE(processEventsUntil([&] { return !scheduler.retryWaits().empty(); }));

    token.cancel();
    // The clock has not moved, so nothing but the cancel can end the wait.
    const auto result = finish(pending);

    ASSERT_FALSE(result);
    // The answer is the failure that led to the wait, not one about cancelling.
    EXPECT_EQ(result.error().kind(), HttpClientError::Kind::badResponse);
    EXPECT_EQ(result.error().statusCode(), 503);
    EXPECT_EQ(target.requests.size(), 1);
    // The timer of the abandoned wait must be gone too.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(AppHttpClientTest, AServerThatNeverAnswersTimesOutAndIsRetried) {
    LoopbackHttpServer target([](const auto&) { return Reply::hang(); });
    CancellationToken token;
    const auto pending = start(client.get(target.url(), token));
    // The server can see the request before the client hears it was sent;
    // wait for both, or the connection time-out would still be the armed one.
    ASSERT_TRUE(processEventsUntil(
        [&] { return target.requests.size() == 1 && scheduler.timeoutsArmed() == 2; }));

    // Runs out the limit that was armed again once the request was sent, so the failure is a
    // receive time-out and not a connection one.
    scheduler.advance(timeout);
    ASSERT_TRUE(processEventsUntil([&] { return !scheduler.retryWaits().empty(); }));
    ASSERT_EQ(scheduler.retryWaits(), std::vector<ms>{ms(1000)});
    scheduler.advance(ms(1000));
    // Two time-outs for each attempt, so four after the second.
    ASSERT_TRUE(processEventsUntil(
        [&] { return target.requests.size() == 2 && scheduler.timeoutsArmed() == 4; }));
    scheduler.advance(timeout);
    // Ends the retries here; otherwise the client would begin its next wait, and with the clock
    // standing still finish() would get no result.
    token.cancel();
    const auto result = finish(pending);

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), HttpClientError::Kind::receiveTimeout);
}

TEST_F(AppHttpClientTest, DownloadsTheBodyToAFileWithItsOwnUserAgent) {
    QTemporaryDir dir;
    // Neither "configs" nor "new" exists yet, so the download has to create them.
    const QString path = dir.filePath(QStringLiteral("configs/new/profile.json"));
    LoopbackHttpServer target([](const LoopbackHttpServer::Request& request) {
        return request.target == "/missing" ? Reply::withStatus(404) : Reply::ok("{\"a\":1}");
    });

    const auto saved = finish(start(client.download(target.url("/sub"), path, CancellationToken(),
                                                    QStringLiteral("VelqorX/1.0.0"))));

    ASSERT_TRUE(saved) << saved.error().what();
    EXPECT_EQ(target.requests[0].header("User-Agent"), QByteArray("VelqorX/1.0.0"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{\"a\":1}"));
    file.close();
    // Downloads hold subscriptions: for the owner only.
    EXPECT_EQ(file.permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser);

    // A failed download leaves the file as it was.
    const auto failed =
        finish(start(client.download(target.url("/missing"), path, CancellationToken())));
    ASSERT_FALSE(failed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{\"a\":1}"));
    // One file means that the failed attempt left no partial file beside the old one.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("configs/new"))).entryList(QDir::Files).size(), 1);
}

TEST_F(AppHttpClientTest, DecodesJsonAndDoesNotRetryMalformedData) {
    LoopbackHttpServer target([](const LoopbackHttpServer::Request& request) {
        return request.target == "/good" ? Reply::ok(R"({"country_code":"DE","b":[1]})")
                                         : Reply::ok("<html>");
    });

    const auto good = finish(start(client.getJson(target.url("/good"))));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->data["country_code"], "DE");
    // The members keep the order of the text; sorted by name, "b" would come first.
    EXPECT_EQ(good->data.begin().key(), "country_code");

    const auto bad = finish(start(client.getJson(target.url("/bad"))));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind(), HttpClientError::Kind::unknown);
    // The kind alone is the general one, so this flag is what marks the body as unreadable.
    EXPECT_TRUE(bad.error().isMalformedData());
    // One request for each address, so the bad body was not asked for again.
    EXPECT_EQ(target.requests.size(), 2);
}

TEST_F(AppHttpClientTest, FailuresThatCannotSucceedAreAskedOnceWithTheirOwnKind) {
    using Kind = HttpClientError::Kind;
    LoopbackHttpServer target([](const LoopbackHttpServer::Request& request) {
        const QByteArray path = request.target;
        if (path.startsWith("/to?")) {
            return Reply::redirect(302, QByteArray::fromPercentEncoding(path.mid(4)));
        }
        if (path == "/loop") {
            return Reply::redirect(307, "/loop");
        }
        // Twice the 1024 bytes that the downloads below allow.
        return Reply::ok(QByteArray(2048, 'x'));
    });
    struct Case {
        const char* path;
        Kind kind;
        int requests;
    };
    const Case cases[] = {
        {"/to?file%3A%2F%2F%2Fetc%2Fpasswd", Kind::unsupportedRedirect, 1},
        {"/to?data%3Atext%2Fplain%2Cvless", Kind::unsupportedRedirect, 1},
        {"/to?qrc%3A%2Fprofiles%2Fdefault.json", Kind::unsupportedRedirect, 1},
        {"/to?ftp%3A%2F%2Fexample.com%2Fsub", Kind::unsupportedRedirect, 1},
        {"/to?javascript%3Aalert(1)", Kind::unsupportedRedirect, 1},
        {"/to?http%3A%2F%2F", Kind::unsupportedRedirect, 1},
        // The request and five redirects, once.
        {"/loop", Kind::tooManyRedirects, 6},
        // Refused on its announced length.
        {"/big", Kind::bodyTooLarge, 1},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        target.requests.clear();
        const auto result = finish(start(client.download(
            target.url(QString::fromLatin1(c.path)), dir.filePath(QStringLiteral("body")),
            CancellationToken(), std::nullopt, AppHttpClient::DownloadLimits{1024, ms(0)})));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind(), c.kind) << result.error().what();
        // These are refusals, which a caller must be able to tell from a body that does not parse.
        EXPECT_FALSE(result.error().isMalformedData());
        EXPECT_EQ(target.requests.size(), c.requests);
        EXPECT_TRUE(scheduler.retryWaits().empty());
        // Neither the target nor a temporary file may remain; all cases share the directory, so a
        // leftover would fail the later ones too.
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
    }
}

TEST_F(AppHttpClientTest, RefusesAddressesThatAreNotWebAddresses) {
    // No server is set up: these fail before a request is sent. The kind is the general one here,
    // while the same schemes reached through a redirect give unsupportedRedirect.
    for (const char* url : {"file:///etc/passwd", "ftp://example.com/x", "not a url"}) {
        const auto result = finish(start(client.get(QUrl(QString::fromLatin1(url)))));
        ASSERT_FALSE(result) << url;
        EXPECT_EQ(result.error().kind(), HttpClientError::Kind::unknown) << url;
    }
}

TEST_F(AppHttpClientTest, TheProbeSeesOpenAndClosedPortsAndGivesUpAfterFiveSeconds) {
    LoopbackHttpServer listening;
    EXPECT_TRUE(finish(start(client.isPortOpen(listening.port()))));
    EXPECT_FALSE(finish(start(client.isPortOpen(closedPort()))));
    EXPECT_FALSE(finish(start(client.isPortOpen(0))));

    // A listener whose accept queue is full drops new connection attempts:
    // the probe waits until its time-out.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one; getsockname below writes it back into this
    // address, which the fillers and the probe then use.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A backlog of 0 asks for the shortest queue, and nothing here calls accept, so connections
    // that get in stay in it.
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        // Made non-blocking, because a connection attempt that the full queue drops would
        // otherwise hold up the test.
        const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(filler, F_SETFL, O_NONBLOCK);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }

    const auto probe = start(client.isPortOpen(ntohs(address.sin_port)));
    ASSERT_TRUE(processEventsUntil(
        [&] { return !scheduler.delays.empty() && scheduler.delays.back() == ms(5000); }));
    // At 4999 ms the probe must still be undecided; the one millisecond more makes it answer that
    // the port is closed.
    scheduler.advance(ms(4999));
    EXPECT_FALSE(probe->has_value());
    scheduler.advance(ms(1));
    EXPECT_FALSE(finish(probe));

    // Closed after the probe has answered, since the fillers are what keeps the queue full.
    for (int filler : fillers) {
        ::close(filler);
    }
    ::close(listener);
}

}  // namespace
