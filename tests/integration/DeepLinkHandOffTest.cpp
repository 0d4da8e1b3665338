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

class DeepLinkHandOffTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(server.isListening());
        ASSERT_NE(accountService.port(), 0);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("VELQOR_SECURE_STORE", "memory");
        environment.insert("VELQOR_ELEVATION", "none");
        environment.remove("VELQOR_SECURE_STORE_SEED");
        // A signed-in start asks the account service for its session; here
        // nothing answers, so the app stays signed in with its stored token
        // and retries, and no request leaves the machine.
        environment.insert("VELQOR_ACCOUNT_SERVICE_URL",
                           QStringLiteral("http://127.0.0.1:%1").arg(accountService.port()));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = home.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QDir().mkpath(path));
            QFile::setPermissions(
                path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            environment.insert(QString::fromLatin1(name), path);
        }
        ASSERT_TRUE(QDir().mkpath(home.filePath("XDG_CONFIG_HOME/Velqor")));
        QFile preferences(home.filePath("XDG_CONFIG_HOME/Velqor/preferences.json"));
        ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
        preferences.write(R"({"intro_completed": true})");
    }

    void TearDown() override {
        for (auto* app : {second.get(), first.get()}) {
            if (app && app->state() != QProcess::NotRunning) {
                app->terminate();
                if (!app->waitForFinished(5000)) {
                    app->kill();
                    app->waitForFinished(5000);
                }
            }
        }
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
        first = start(own, {});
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

    std::unique_ptr<QProcess> start(const QProcessEnvironment& with, const QStringList& arguments) {
        auto app = std::make_unique<QProcess>();
        app->setProcessEnvironment(with);
        app->setProgram(QDir(qEnvironmentVariable("VELQOR_BUILD_DIR")).filePath("velqor"));
        app->setArguments(arguments);
        app->setProcessChannelMode(QProcess::MergedChannels);
        app->start();
        return app;
    }

    QString appLog() const {
        QFile file(home.filePath("XDG_DATA_HOME/Velqor/app.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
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

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    testing::RefusingPort accountService;
    LoopbackHttpServer server{[](const LoopbackHttpServer::Request&) {
        return LoopbackHttpServer::Reply::ok("vless://id@a.example:443#A\n");
    }};
    std::unique_ptr<QProcess> first;
    std::unique_ptr<QProcess> second;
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
