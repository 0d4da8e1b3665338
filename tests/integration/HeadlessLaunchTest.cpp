#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "core/localization/AppLocale.h"
#include "core/localization/LocaleTableStore.h"
#include "support/EventLoop.h"

namespace {

using velqor::AppLocale;

QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct Launch {
    bool started = false;
    QString console;
    QString appLog;
};

// Starts the built application offscreen in fresh directories under `home`
// (with `preferences` as its preference file, when given), waits until its
// start-up has finished and ends it. The core and helper ports are this test
// process's own, handed on through the environment.
Launch launch(const QTemporaryDir& home, const QByteArray& preferences = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VELQOR_SECURE_STORE", "memory");
    environment.insert("VELQOR_ELEVATION", "none");
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        environment.insert(QString::fromLatin1(name), path);
    }
    if (!preferences.isEmpty()) {
        QDir().mkpath(home.filePath("XDG_CONFIG_HOME/Velqor"));
        QFile file(home.filePath("XDG_CONFIG_HOME/Velqor/preferences.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(preferences);
    }
    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProgram(QDir(qEnvironmentVariable("VELQOR_BUILD_DIR")).filePath("velqor"));
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start();
    Launch result;
    if (!app.waitForStarted(5000)) {
        return result;
    }
    const QString appLog = home.filePath("XDG_DATA_HOME/Velqor/app.log");
    result.started = velqor::testing::processEventsUntil(
        [&] { return readFile(appLog).contains("bootstrap took ["); }, 20000);
    app.terminate();
    if (!app.waitForFinished(5000)) {
        app.kill();
        app.waitForFinished(5000);
    }
    result.console = QString::fromUtf8(app.readAll());
    result.appLog = readFile(appLog);
    return result;
}

}  // namespace

// The built application, started offscreen in fresh directories, writes its
// start-up to app.log: the step lines in order, the banner, the total time.
TEST(HeadlessLaunch, WritesTheStartUpSequenceToAppLog) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto run = launch(home);
    ASSERT_TRUE(run.started) << run.console.toStdString();
    const QString& console = run.console;
    // The first steps are on the console.
    const auto directories = console.indexOf("[bootstrap] initializing [directories]");
    EXPECT_GE(directories, 0) << console.toStdString();
    EXPECT_GT(console.indexOf("[bootstrap] initializing [app info]"), directories);

    const QString& log = run.appLog;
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
    // The profile steps waited for the real repository and active profile.
    EXPECT_FALSE(log.contains("[profile repository] not ready")) << log.toStdString();
    EXPECT_FALSE(log.contains("[active profile] not ready")) << log.toStdString();
    const QFileInfo configs(home.filePath("XDG_DATA_HOME/Velqor/configs"));
    EXPECT_TRUE(configs.isDir());
    EXPECT_EQ(configs.permissions() & 0x0077, 0);
    // Offscreen there is no tray: said once, and the step ends within its limit.
    EXPECT_EQ(log.count("SystemTrayNotifier: no system tray"), 1) << log.toStdString();
    const auto trayStep = log.indexOf("bootstrap: initializing [system tray]");
    const auto noTray = log.indexOf("SystemTrayNotifier: no system tray");
    EXPECT_LT(trayStep, noTray);
    EXPECT_LT(noTray, log.indexOf("bootstrap: bootstrap took [")) << log.toStdString();
    EXPECT_FALSE(log.contains("[system tray] not ready")) << log.toStdString();
}

// A later start in each language the first-run choice stores finishes
// start-up; a locale without a table of its own in this build shows English
// and says so once on the "translations" logger.
TEST(HeadlessLaunch, EveryFirstRunLanguageStartsAgain) {
    for (const AppLocale locale :
         {AppLocale(AppLocale::fa), AppLocale(AppLocale::ru), AppLocale(AppLocale::zhCn),
          AppLocale(AppLocale::ptBr), AppLocale(AppLocale::tr)}) {
        SCOPED_TRACE(locale.toString().toStdString());
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const auto run = launch(home, QStringLiteral(R"({"intro_completed": true, "locale": "%1"})")
                                          .arg(locale.name())
                                          .toUtf8());
        ASSERT_TRUE(run.started) << run.console.toStdString();
        EXPECT_FALSE(run.appLog.contains("error initializing")) << run.appLog.toStdString();
        const bool hasTable = velqor::LocaleTableStore::shared().load(locale).has_value();
        const auto warnings = run.appLog.count(
            QStringLiteral("translations: string table of [%1] could not be loaded")
                .arg(locale.toString()));
        EXPECT_EQ(warnings, hasTable ? 0 : 1) << run.appLog.toStdString();
    }
}
