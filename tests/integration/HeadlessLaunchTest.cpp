#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/EventLoop.h"

namespace {

QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

// The built application, started offscreen in fresh directories, writes its
// start-up to app.log: the step lines in order, the banner, the total time.
TEST(HeadlessLaunch, WritesTheStartUpSequenceToAppLog) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VELQOR_SECURE_STORE", "memory");
    environment.insert("VELQOR_ELEVATION", "none");
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        environment.insert(QString::fromLatin1(name), path);
    }
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProgram(QDir(qEnvironmentVariable("VELQOR_BUILD_DIR")).filePath("velqor"));
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start();
    ASSERT_TRUE(app.waitForStarted(5000));

    const QString appLog = home.filePath("XDG_DATA_HOME/Velqor/app.log");
    const bool started = velqor::testing::processEventsUntil(
        [&] { return readFile(appLog).contains("bootstrap took ["); }, 20000);
    app.terminate();
    if (!app.waitForFinished(5000)) {
        app.kill();
        app.waitForFinished(5000);
    }
    const QString console = QString::fromUtf8(app.readAll());
    ASSERT_TRUE(started) << console.toStdString();
    // The first steps are on the console.
    const auto directories = console.indexOf("[bootstrap] initializing [directories]");
    EXPECT_GE(directories, 0) << console.toStdString();
    EXPECT_GT(console.indexOf("[bootstrap] initializing [app info]"), directories);

    const QString log = readFile(appLog);
    const QStringList inOrder{// The log repository empties app.log at its step; the file holds
                              // this run's lines from there on.
                              "bootstrap: [logs repository] initialized in ",
                              "bootstrap: initializing [logger controller]",
                              "bootstrap: Velqor v",
                              "bootstrap: initializing [profile repository]",
                              "bootstrap: initializing [translations]",
                              "bootstrap: initializing [active profile]",
                              "bootstrap: initializing [tavrin-core]",
                              "bootstrap: initializing [system tray]",
                              "bootstrap: bootstrap took ["};
    qsizetype at = 0;
    for (const auto& part : inOrder) {
        const auto found = log.indexOf(part, at);
        ASSERT_GE(found, 0) << part.toStdString() << "\n" << log.toStdString();
        at = found + part.size();
    }
    EXPECT_FALSE(log.contains("error initializing")) << log.toStdString();
    // Offscreen there is no tray: said once, and the step ends within its limit.
    EXPECT_EQ(log.count("SystemTrayNotifier: no system tray"), 1) << log.toStdString();
    const auto trayStep = log.indexOf("bootstrap: initializing [system tray]");
    const auto noTray = log.indexOf("SystemTrayNotifier: no system tray");
    EXPECT_LT(trayStep, noTray);
    EXPECT_LT(noTray, log.indexOf("bootstrap: bootstrap took [")) << log.toStdString();
    EXPECT_FALSE(log.contains("[system tray] not ready")) << log.toStdString();
}
