#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

#include "support/AppProcessTest.h"
#include "support/EventLoop.h"
#include "support/LoopbackHttpServer.h"
#include "support/RefusingPort.h"

// The built application, offscreen, in fresh directories of its own (its
// runtime folder, where the single-instance socket lives, included), and a
// second start of it from outside with a profile link, as a browser hands
// one over: signed in, the running instance's add-profile sheet fetches the
// linked subscription; signed out, nothing fetches it.

namespace velqor {
namespace {

using testing::LoopbackHttpServer;
using testing::processEventsUntil;

constexpr int kStartLimitMs = 20000;

class DeepLinkHandOffTest : public testing::AppProcessTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.isListening());
        ASSERT_NE(accountService.port(), 0);
        ASSERT_NO_FATAL_FAILURE(prepare(R"({"intro_completed": true})"));
        // A signed-in start asks the account service for its session; here
        // nothing answers, so the app stays signed in with its stored token
        // and retries, and no request leaves the machine.
        environment.insert("VELQOR_ACCOUNT_SERVICE_URL",
                           QStringLiteral("http://127.0.0.1:%1").arg(accountService.port()));
    }

    // The running instance; signed in when `token` is given, through the
    // in-memory secret store's seed. Returns once its start-up is done.
    void startFirst(const QString& token = {}) {
        QProcessEnvironment own = environment;
        if (!token.isEmpty()) {
            own.insert("VELQOR_SECURE_STORE_SEED",
                       QString::fromUtf8(QJsonDocument(QJsonObject{{"jwt_token", token},
                                                                   {"user_email", "u@example.com"}})
                                             .toJson(QJsonDocument::Compact)));
        }
        first = start(own);
        ASSERT_TRUE(first->waitForStarted(5000));
        ASSERT_TRUE(processEventsUntil([&] { return appLog().contains("bootstrap took ["); },
                                       kStartLimitMs))
            << first->readAll().toStdString() << appLog().toStdString();
    }

    // `velqor <argument>` from outside; asserts that it ends by itself with
    // success, having handed over rather than started a second instance.
    void handOver(const QString& argument) {
        const QString before = appLog();
        QElapsedTimer clock;
        clock.start();
        second = start(environment, argument.isNull() ? QStringList{} : QStringList{argument});
        ASSERT_TRUE(second->waitForStarted(5000));
        ASSERT_TRUE(second->waitForFinished(10000)) << "the second start must end by itself";
        RecordProperty("handOverMs", static_cast<int>(clock.elapsed()));
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0) << second->readAll().toStdString();
        const QString after = appLog();
        EXPECT_TRUE(after.startsWith(before)) << "the running instance's lines are kept";
        EXPECT_EQ(after.count("bootstrap took ["), 1) << after.toStdString();
        EXPECT_EQ(first->state(), QProcess::Running);
    }

    // The link a browser passes for the subscription at /sub2.
    QString importLink() const {
        return QStringLiteral("sing-box://import?url=%1&name=x")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(server.url("/sub2").toString())));
    }

    bool fetched() const {
        for (const auto& request : server.requests) {
            if (request.method == "GET" && request.target == "/sub2") {
                return true;
            }
        }
        return false;
    }

    testing::RefusingPort accountService;
    LoopbackHttpServer server{[](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply::ok("vless://id@a.example:443#A\n");
    }};
};

TEST_F(DeepLinkHandOffTest, ALinkFromOutsideWhileSignedInIsFetchedByTheRunningInstance) {
    startFirst(QStringLiteral("a-stored-token"));
    const QString link = importLink();
    ASSERT_TRUE(link.startsWith("sing-box://import?url=http%3A%2F%2F127.0.0.1%3A"))
        << link.toStdString();
    ASSERT_TRUE(link.endsWith("%2Fsub2&name=x")) << link.toStdString();

    handOver(link);
    ASSERT_TRUE(processEventsUntil([&] { return fetched(); }, kStartLimitMs))
        << appLog().toStdString();
}

// Signed out, the same hand-off reaches the running instance (a request for
// the window sent after it is taken after it) but fetches nothing.
TEST_F(DeepLinkHandOffTest, ALinkFromOutsideWhileSignedOutIsNeverFetched) {
    startFirst();
    handOver(importLink());
    handOver(QString());
    ASSERT_TRUE(processEventsUntil(
        [&] { return appLog().contains("another start asked for the window"); }, 5000))
        << appLog().toStdString();
    processEventsUntil([&] { return fetched(); }, 3000);
    EXPECT_FALSE(fetched()) << appLog().toStdString();
    EXPECT_TRUE(server.requests.isEmpty());
}

}  // namespace
}  // namespace velqor
