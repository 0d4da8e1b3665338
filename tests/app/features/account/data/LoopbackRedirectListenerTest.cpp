/*
 * Drives a loopback HTTP listener over real local sockets while a fake clock stands in for its
 * timers. Each fixture test starts with the listener bound and serving a responder that logs what
 * reaches it in `seen` and counts pages sent in `sent`. Tests then send whole, partial or
 * malformed requests and check both the client's view and that log. Socket work needs the event
 * loop to run, whereas time limits pass only when a test advances the clock, so the two must be
 * stepped in the right order.
 */
#include <gtest/gtest.h>

#include "features/account/data/LoopbackRedirectListener.h"
#include "support/EventLoop.h"
#include "support/FakeTimerScheduler.h"
#include "support/LoopbackBrowser.h"

namespace velqor {
namespace {

using namespace std::chrono_literals;
using Answer = LoopbackRedirectListener::Answer;
using testing::LoopbackBrowser;
using testing::processEventsUntil;

class LoopbackRedirectListenerTest : public ::testing::Test {
  protected:
    // The port is read only after bind(), which gives it a nonzero value. A fatal failure here
    // makes GoogleTest skip the test body, so no test runs against port 0.
    void SetUp() override {
        listener.bind();
        ASSERT_NE(listener.port(), 0);
        listener.serve([this](const QByteArray& method, const QByteArray& target) {
            seen << method + ' ' + target;
            if (target.startsWith("/page")) {
                return Answer::html(QByteArrayLiteral("<p>page</p>"), [this] { ++sent; });
            }
            return Answer::notFound();
        });
    }

    // Declared before the listener that is built from it, so it is constructed first and destroyed
    // last.
    testing::FakeTimerScheduler clock;
    // The tests below pin each limit: a request head of 256 bytes, 10 s for an idle connection,
    // and 3 connections open at once.
    LoopbackRedirectListener listener{clock, LoopbackRedirectListener::Limits{256, 10s, 3}};
    QList<QByteArray> seen;
    int sent = 0;
};

TEST_F(LoopbackRedirectListenerTest, AnswersWithLengthAndCloseAndTellsWhenAPageWasSent) {
    const auto page = LoopbackBrowser::get(listener.port(), "/page?code=1");
    ASSERT_TRUE(page.answered);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
    // The body `<p>page</p>` is 3 + 4 + 4 = 11 bytes.
    EXPECT_EQ(page.header("Content-Length"), "11");
    EXPECT_EQ(page.header("Connection"), "close");
    EXPECT_EQ(page.body, "<p>page</p>");
    // The client can hold the full answer before the sent callback has run, so the test pumps
    // events instead of checking at once.
    EXPECT_TRUE(processEventsUntil([&] { return sent == 1; }));

    const auto missing = LoopbackBrowser::get(listener.port(), "/favicon.ico");
    ASSERT_TRUE(missing.answered);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.hasHeader("Content-Type"));
    EXPECT_EQ(missing.header("Content-Length"), "0");
    EXPECT_EQ(missing.header("Connection"), "close");
    EXPECT_TRUE(missing.body.isEmpty());

    EXPECT_EQ(seen, (QList<QByteArray>{"GET /page?code=1", "GET /favicon.ico"}));
    // Still 1, because the 404 answer carries no sent callback.
    EXPECT_EQ(sent, 1);
}

TEST_F(LoopbackRedirectListenerTest, MalformedRequestLinesGet404WithoutReachingTheResponder) {
    // In turn: a single word, a line without a version, and a version that is not HTTP. The target
    // `/page` would get 200 if the responder saw it.
    for (const QByteArray& request :
         {QByteArrayLiteral("GARBAGE\r\n\r\n"), QByteArrayLiteral("GET /page\r\n\r\n"),
          QByteArrayLiteral("GET /page SPDY/3\r\n\r\n")}) {
        const auto answer = LoopbackBrowser::send(listener.port(), request);
        EXPECT_EQ(answer.status, 404) << request.constData();
    }
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(LoopbackRedirectListenerTest, ASlowConnectionHoldsUpNoOther) {
    auto slow = LoopbackBrowser::open(listener.port());
    ASSERT_TRUE(slow);
    // The blank line that ends the head is missing, so this request stays unfinished while the
    // next one runs.
    slow->write("GET /page?code=slow HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    slow->flush();

    const auto quick = LoopbackBrowser::get(listener.port(), "/page?code=quick");
    EXPECT_EQ(quick.status, 200);

    slow->write("\r\n");
    const auto late = LoopbackBrowser::finish(*slow);
    EXPECT_EQ(late.status, 200);
    // The order is that of completed heads, not of connecting: the slow request came first but is
    // logged second.
    EXPECT_EQ(seen, (QList<QByteArray>{"GET /page?code=quick", "GET /page?code=slow"}));
}

TEST_F(LoopbackRedirectListenerTest, AHeadOverTheLimitIsDroppedUnanswered) {
    // 15 bytes before the code, 300 in it and 13 after make 328, over the limit of 256.
    const auto answer = LoopbackBrowser::send(
        listener.port(), "GET /page?code=" + QByteArray(300, 'a') + " HTTP/1.1\r\n\r\n");
    EXPECT_FALSE(answer.answered);
    EXPECT_TRUE(answer.raw.isEmpty());
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(LoopbackRedirectListenerTest, AnIdleConnectionIsDroppedWhenItsLimitPasses) {
    auto idle = LoopbackBrowser::open(listener.port());
    ASSERT_TRUE(idle);
    idle->write("GET /page");
    // The connection must be accepted before the clock moves; otherwise the advance could pass
    // before its idle limit starts counting.
    ASSERT_TRUE(processEventsUntil([&] { return listener.openConnections() == 1; }));

    // 9999 ms leaves the connection open and 1 ms more reaches exactly 10 s, which pins the limit
    // from both sides.
    clock.advance(9999ms);
    EXPECT_EQ(listener.openConnections(), 1u);
    clock.advance(1ms);
    EXPECT_TRUE(LoopbackBrowser::closedByServer(*idle));
    EXPECT_EQ(listener.openConnections(), 0u);
    EXPECT_TRUE(seen.isEmpty());
}

// Connections that hold every slot cannot keep the browser out: beyond the
// limit a connection waits, and while the slots are full one that has not
// sent its request goes after 2 s (instead of 10).
TEST_F(LoopbackRedirectListenerTest, HeldSlotsGoAfterTwoSecondsAndAWaitingRequestIsAnswered) {
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(LoopbackBrowser::open(listener.port()));
        ASSERT_TRUE(held.back());
        held.back()->write("GET /page");  // progress, but never a whole request
    }
    ASSERT_TRUE(processEventsUntil([&] { return listener.openConnections() == 3; }));

    auto waiting = LoopbackBrowser::open(listener.port());
    ASSERT_TRUE(waiting);
    waiting->write("GET /page?code=waiting HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    waiting->flush();
    // The fourth connection is not counted while it waits, so the count stays at 3 and its
    // complete request has not reached the responder.
    clock.advance(1999ms);
    EXPECT_EQ(listener.openConnections(), 3u);
    EXPECT_TRUE(seen.isEmpty());

    clock.advance(1ms);
    for (auto& socket : held) {
        EXPECT_TRUE(LoopbackBrowser::closedByServer(*socket));
    }
    EXPECT_EQ(LoopbackBrowser::finish(*waiting).status, 200);
    EXPECT_EQ(seen, QList<QByteArray>{"GET /page?code=waiting"});

    // With free slots again, the usual idle limit holds.
    auto idle = LoopbackBrowser::open(listener.port());
    ASSERT_TRUE(idle);
    idle->write("GET /page");
    // A count of 1 also shows that the held and answered connections have released their slots.
    ASSERT_TRUE(processEventsUntil([&] { return listener.openConnections() == 1; }));
    clock.advance(9999ms);
    EXPECT_EQ(listener.openConnections(), 1u);
    clock.advance(1ms);
    EXPECT_TRUE(LoopbackBrowser::closedByServer(*idle));
}

TEST_F(LoopbackRedirectListenerTest, CloseDropsOpenConnectionsAndRefusesNewOnes) {
    // Kept in a local because port() returns 0 after close(), and the refusal check needs the old
    // number.
    const quint16 port = listener.port();
    auto open = LoopbackBrowser::open(port);
    ASSERT_TRUE(open);
    ASSERT_TRUE(processEventsUntil([&] { return listener.openConnections() == 1; }));

    listener.close();

    EXPECT_TRUE(LoopbackBrowser::closedByServer(*open));
    EXPECT_TRUE(LoopbackBrowser::refuses(port));
    EXPECT_EQ(listener.port(), 0);
}

TEST(LoopbackRedirectListener, ListensOnTheIpv4LoopbackOnly) {
    LoopbackRedirectListener listener;
    listener.bind();
    listener.serve([](const QByteArray&, const QByteArray&) { return Answer::notFound(); });
    EXPECT_EQ(LoopbackBrowser::get(listener.port(), "/").status, 404);
    // The same port number is tried on the IPv6 loopback, after the IPv4 request above has shown
    // that the listener is up.
    EXPECT_TRUE(LoopbackBrowser::refuses(listener.port(), QHostAddress::LocalHostIPv6));
}

TEST(LoopbackRedirectListener, DropsRequestsUntilItServes) {
    LoopbackRedirectListener listener;
    listener.bind();
    // bind() alone already yields a port to connect to, but without serve() there is no responder
    // and the request ends unanswered.
    EXPECT_FALSE(LoopbackBrowser::get(listener.port(), "/?code=1").answered);
}

}  // namespace
}  // namespace velqor
