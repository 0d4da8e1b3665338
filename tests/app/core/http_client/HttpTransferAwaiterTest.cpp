#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "core/http_client/HttpTransfer.h"
#include "support/EventLoop.h"
#include "support/FakeTimerScheduler.h"
#include "support/LoopbackHttpServer.h"

namespace velqor {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHttpServer;
using testing::processEventsUntil;
using Kind = HttpClientError::Kind;
using Reply = LoopbackHttpServer::Reply;

// Where the awaiting caller found itself when the exchange handed over.
struct Handover {
    // Set by the test around the call that ends the exchange (a clock
    // advance, a cancel).
    bool ending = false;
    bool resumedWhileEnding = false;
    std::optional<HttpTransfer::Outcome> outcome;
};

// A caller that keeps a network access manager for one exchange only (as
// the Google code exchange does) and destroys it, with its reply, the moment
// the exchange returns.
QCoro::Task<void> exchangeOnItsOwnManager(QUrl url, HttpTransfer::Exchange exchange,
                                          TimerScheduler* scheduler, CancellationToken token,
                                          std::shared_ptr<Handover> handover) {
    auto manager = std::make_unique<QNetworkAccessManager>();
    auto outcome = co_await HttpTransfer::send(manager.get(), QNetworkRequest(url),
                                               std::move(exchange), *scheduler, std::move(token));
    handover->resumedWhileEnding = handover->ending;
    manager.reset();
    handover->outcome = std::move(outcome);
}

// An exchange may end inside the reply's own code: abort() emits the
// reply's finished before it returns (a time limit, a cancel, a body over
// its limit), and the network layer goes on with the reply after it emitted
// an answer's finished. The exchange hands its outcome over on a later turn
// of the event loop, so whoever awaits it may destroy the manager and its
// replies at once. (Under the asan preset a handover inside the reply's
// code is a use after free.)
TEST(HttpTransferAwaiter, AnExchangeHandsOverOnALaterTurnSoItsCallerMayDropTheManager) {
    enum class End { byTheClock, byACancel, byTheServer };
    struct Case {
        const char* name;
        Reply reply;
        End end;
        qint64 maxBodyBytes;
        // None: a response.
        std::vector<Kind> kinds;
    };
    const Case cases[] = {
        {"a time limit",
         Reply::hang(),
         End::byTheClock,
         -1,
         {Kind::connectionTimeout, Kind::receiveTimeout}},
        {"a cancel", Reply::hang(), End::byACancel, -1, {Kind::cancel}},
        {"an announced body over the limit",
         Reply::ok(QByteArray(4096, 'b')),
         End::byTheServer,
         1024,
         {Kind::bodyTooLarge}},
        {"a body that passes the limit",
         Reply::ok(QByteArray(4096, 'b')).withoutLength(),
         End::byTheServer,
         1024,
         {Kind::bodyTooLarge}},
        {"a connection closed without an answer",
         Reply::closeConnection(),
         End::byTheServer,
         -1,
         {Kind::connectionError}},
        {"an answer", Reply::ok("done"), End::byTheServer, -1, {}},
    };
    testing::FakeTimerScheduler clock;
    Reply reply;
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) { return reply; });
    for (const auto& [name, answer, end, maxBodyBytes, kinds] : cases) {
        reply = answer;
        server.requests.clear();
        HttpTransfer::Exchange exchange;
        exchange.connectTimeout = 1s;
        exchange.receiveTimeout = 1s;
        exchange.maxBodyBytes = maxBodyBytes;
        CancellationToken token;
        // Shared: an early return of the test leaves the exchange running.
        const auto handover = std::make_shared<Handover>();
        auto task = exchangeOnItsOwnManager(server.url(QStringLiteral("/x")), exchange, &clock,
                                            token, handover);
        if (end != End::byTheServer) {
            ASSERT_TRUE(processEventsUntil([&] { return server.requests.size() == 1; })) << name;
            handover->ending = true;
            if (end == End::byTheClock) {
                clock.advance(1s);
            } else {
                token.cancel();
            }
            handover->ending = false;
        }
        ASSERT_TRUE(processEventsUntil([&] { return handover->outcome.has_value(); })) << name;
        EXPECT_FALSE(handover->resumedWhileEnding) << name;
        const auto& result = handover->outcome->result;
        if (kinds.empty()) {
            ASSERT_TRUE(result) << name;
            EXPECT_EQ(result->body, "done");
        } else {
            ASSERT_FALSE(result) << name;
            EXPECT_NE(std::find(kinds.begin(), kinds.end(), result.error().kind()), kinds.end())
                << name << ": " << result.error().toString().toStdString();
        }
        // What the network layer still had queued for the gone reply.
        testing::drainEvents();
    }
}

}  // namespace
}  // namespace velqor
