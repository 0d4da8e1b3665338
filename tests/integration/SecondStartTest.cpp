#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "support/EventLoop.h"

namespace {

QString readAppFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The built application, offscreen, in fresh directories of its own under
// `home` (its runtime folder, where the single-instance socket lives,
// included), signed out and with the intro done.
class SecondStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("VELQOR_SECURE_STORE", "memory");
        environment.insert("VELQOR_ELEVATION", "none");
        for (const char* name :
             {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = home.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QDir().mkpath(path));
            QFile::setPermissions(
                path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            environment.insert(QString::fromLatin1(name), path);
        }
        ASSERT_TRUE(QDir().mkpath(home.filePath("XDG_CONFIG_HOME/Velqor")));
        QFile preferences(home.filePath("XDG_CONFIG_HOME/Velqor/preferences.json"));
        ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
        // Silent start: the window stays hidden (minimised without a tray).
        preferences.write(R"({"intro_completed": true, "silent_start": true})");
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

    std::unique_ptr<QProcess> start(const QStringList& arguments = {}) {
        auto app = std::make_unique<QProcess>();
        app->setProcessEnvironment(environment);
        app->setProgram(QDir(qEnvironmentVariable("VELQOR_BUILD_DIR")).filePath("velqor"));
        app->setArguments(arguments);
        app->setProcessChannelMode(QProcess::MergedChannels);
        app->start();
        return app;
    }

    QString appLog() const { return readAppFile(home.filePath("XDG_DATA_HOME/Velqor/app.log")); }

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<QProcess> first;
    std::unique_ptr<QProcess> second;
};

// A second start while one runs hands over (here: asks for the window) and
// ends at once with success; the first one's app.log keeps its lines, and
// the first raises its hidden window.
TEST_F(SecondStartTest, HandsOverRaisesTheRunningWindowAndLeavesItsLogAlone) {
    first = start();
    ASSERT_TRUE(first->waitForStarted(5000));
    ASSERT_TRUE(velqor::testing::processEventsUntil(
        [&] { return appLog().contains("bootstrap took ["); }, 20000))
        << first->readAll().toStdString();
    const QString before = appLog();
    ASSERT_FALSE(before.contains("another start asked for the window"));

    second = start();
    ASSERT_TRUE(second->waitForStarted(5000));
    ASSERT_TRUE(second->waitForFinished(10000)) << "the second start must end by itself";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAll().toStdString();

    EXPECT_TRUE(velqor::testing::processEventsUntil(
        [&] { return appLog().contains("another start asked for the window"); }, 5000))
        << appLog().toStdString();
    const QString after = appLog();
    EXPECT_TRUE(after.startsWith(before)) << "the first run's lines are kept";
    EXPECT_EQ(after.count("bootstrap took ["), 1) << after.toStdString();
    EXPECT_EQ(after.count("[logs repository] initialized"), 1) << after.toStdString();
    EXPECT_FALSE(after.contains("error initializing")) << after.toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
}

}  // namespace
