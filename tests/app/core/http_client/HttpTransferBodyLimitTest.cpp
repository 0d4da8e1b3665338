#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include "core/http_client/HttpTransfer.h"
#include "support/FakeTimerScheduler.h"
#include "support/LoopbackHttpServer.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using testing::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

// The body limit holds at its edge: a body of exactly the most bytes taken
// is taken whole, one byte more is refused, whether the answer announces
// its length (refused before the body is read) or only ends with the
// connection (refused as the bytes arrive).
TEST(HttpTransferBodyLimit, ABodyOfExactlyTheLimitIsTakenAndOneByteMoreIsRefused) {
    struct Case {
        const char* name;
        qint64 limit;
        qsizetype size;
        bool announced;
        bool taken;
    };
    const Case cases[] = {
        {"announced, at the limit", 64, 64, true, true},
        {"announced, one byte over", 64, 65, true, false},
        {"unannounced, at the limit", 64, 64, false, true},
        {"unannounced, one byte over", 64, 65, false, false},
        {"a limit of nothing, an empty body", 0, 0, true, true},
        {"a limit of nothing, one byte", 0, 1, false, false},
        {"at a limit past the read buffer", HttpTransfer::readBufferBytes + 1,
         HttpTransfer::readBufferBytes + 1, false, true},
        {"no limit", -1, 3 * HttpTransfer::readBufferBytes, false, true},
    };
    testing::FakeTimerScheduler clock;
    Reply reply;
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) { return reply; });
    QNetworkAccessManager manager;
    for (const auto& [name, limit, size, announced, taken] : cases) {
        const Reply body = Reply::ok(QByteArray(size, 'b'));
        reply = announced ? body : body.withoutLength();
        HttpTransfer::Exchange exchange;
        exchange.maxBodyBytes = limit;
        const auto outcome = testing::runTask(HttpTransfer::send(
            &manager, QNetworkRequest(server.url(QStringLiteral("/body"))), exchange, clock, {}));
        if (taken) {
            ASSERT_TRUE(outcome.result)
                << name << ": " << outcome.result.error().toString().toStdString();
            EXPECT_EQ(outcome.result->body.size(), size) << name;
        } else {
            ASSERT_FALSE(outcome.result) << name;
            EXPECT_EQ(outcome.result.error().kind(), HttpClientError::Kind::bodyTooLarge) << name;
            EXPECT_TRUE(outcome.answered) << name;
        }
    }
}

}  // namespace
}  // namespace velqor
