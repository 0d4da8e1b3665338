/*
 * Checks how KDE is recognised as the desktop, then takes KDE's proxy setting through set, put
 * back and recovery after a simulated kill. The outer test starts this binary again under
 * dbus-run-session with a config folder of its own, and the child does the real work there. The
 * child starts a bus monitor before anything changes, then compares the keys in kioslaverc and the
 * signals heard after each step. Recovery uses a second SystemProxy that shares nothing with the
 * first but the files on disk.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "support/EventLoop.h"
#include "systemproxy/DesktopProxySettingFactory.h"
#include "systemproxy/KioProxySetting.h"
#include "systemproxy/SystemProxy.h"

// KDE Plasma's proxy setting through KDE's own tools, on a private config
// folder, with a D-Bus session of the test's own (dbus-run-session).

namespace velqor::proxycore {
namespace {

// Given to kreadconfig5 as the default, so an absent key can be told from one that is present but
// empty.
const QString kMissing = QStringLiteral("<missing>");

QString readKey(const QString& key) {
    QProcess read;
    read.start(QStringLiteral("kreadconfig5"),
               {QStringLiteral("--file"), QStringLiteral("kioslaverc"), QStringLiteral("--group"),
                QStringLiteral("Proxy Settings"), QStringLiteral("--key"), key,
                QStringLiteral("--default"), kMissing});
    // Also false when the program could not be started; the separate text keeps that from passing
    // for a missing key.
    if (!read.waitForFinished(10000)) {
        return QStringLiteral("<no answer>");
    }
    return QString::fromUtf8(read.readAllStandardOutput()).trimmed();
}

// Blocks until the tool has ended, so a following readKey sees the new value. The result is not
// returned; the caller checks it by reading the setting back.
void writeKey(const QString& key, const QString& value) {
    QProcess::execute(
        QStringLiteral("kwriteconfig5"),
        {QStringLiteral("--file"), QStringLiteral("kioslaverc"), QStringLiteral("--group"),
         QStringLiteral("Proxy Settings"), QStringLiteral("--key"), key, value});
}

// The order of the keys is fixed because callers compare whole lists. An absent key appears as,
// for example, "httpsProxy=<missing>".
QStringList setting() {
    QStringList values;
    for (const char* key : {"ProxyType", "httpProxy", "httpsProxy", "socksProxy"}) {
        values << QString::fromLatin1(key) + u'=' + readKey(QString::fromLatin1(key));
    }
    return values;
}

TEST(DesktopProxySettingFactoryTest, KdeIsTheDesktopWhereXdgCurrentDesktopNamesIt) {
    // The name has to match a whole entry of the colon-separated list, in any case: "Unity:KDE"
    // counts, "KDEX" does not, and neither does an empty value.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"KDE", true},       {"kde", true}, {"ubuntu:GNOME", false}, {"X-Cinnamon", false},
        {"Unity:KDE", true}, {"", false},   {"KDEX", false},         {"XFCE", false},
    };
    for (const auto& [value, kde] : cases) {
        EXPECT_EQ(DesktopProxySettingFactory::namesKde(value), kde) << value;
    }
}

// Run by the test below inside its own D-Bus session.
TEST(KioProxySettingTest, ChildUnderItsOwnSessionBus) {
    if (qgetenv("VELQOR_TEST_KIO_CHILD").isEmpty()) {
        GTEST_SKIP() << "started only by SetSystemProxyWritesKioslavercAndPutsItBack";
    }
    // What the desktop's programs hear.
    QProcess monitor;
    monitor.start(QStringLiteral("dbus-monitor"),
                  {QStringLiteral("--session"),
                   QStringLiteral("type='signal',interface='org.kde.KIO.Scheduler'")});
    ASSERT_TRUE(monitor.waitForStarted(10000));
    QByteArray heard;
    // Output is added to what was heard before, so a name split over two reads is still found. A
    // caller that wants a new signal has to clear heard first, or an earlier one would satisfy the
    // wait.
    const auto hears = [&](const QByteArray& member) {
        return velqor::testing::processEventsUntil(
            [&] {
                monitor.waitForReadyRead(20);
                heard += monitor.readAll();
                return heard.contains("member=" + member);
            },
            10000);
    };
    // The monitor listens once it hears a signal sent after it started.
    ASSERT_TRUE(velqor::testing::processEventsUntil(
        [&] {
            // The signal is sent again on each poll, since one sent before the monitor has
            // subscribed is lost.
            QProcess::execute(
                QStringLiteral("dbus-send"),
                {QStringLiteral("--session"), QStringLiteral("--type=signal"),
                 QStringLiteral("/KIO/Scheduler"), QStringLiteral("org.kde.KIO.Scheduler.ready")});
            monitor.waitForReadyRead(50);
            heard += monitor.readAll();
            return heard.contains("member=ready");
        },
        10000));

    // The user's own setting: a proxy-autoconfig script, one HTTP proxy, and
    // no HTTPS or SOCKS key at all.
    writeKey(QStringLiteral("ProxyType"), QStringLiteral("2"));
    writeKey(QStringLiteral("httpProxy"), QStringLiteral("http://proxy.example 3128"));
    const QStringList user = setting();
    ASSERT_EQ(user, (QStringList{QStringLiteral("ProxyType=2"),
                                 QStringLiteral("httpProxy=http://proxy.example 3128"),
                                 QStringLiteral("httpsProxy=") + kMissing,
                                 QStringLiteral("socksProxy=") + kMissing}));

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    std::vector<std::string> warnings;
    const SystemProxy::Log log = [&](tvcore::LogLevel level, const std::string& message) {
        if (level >= tvcore::WARNING) {
            warnings.push_back(message);
        }
    };
    const QStringList pointed = {QStringLiteral("ProxyType=1"),
                                 QStringLiteral("httpProxy=http://127.0.0.1 12401"),
                                 QStringLiteral("httpsProxy=http://127.0.0.1 12401"),
                                 QStringLiteral("socksProxy=socks://127.0.0.1 12401")};
    const QString rc = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("kioslaverc");
    const QString backup = work.filePath(QString::fromLatin1(SystemProxy::fileName));
    {
        SystemProxy proxy(std::make_shared<KioProxySetting>());
        // The working folder is set before engage because the backup is kept there, at the path in
        // backup.
        proxy.setWorkingDir(work.path().toStdString());
        heard.clear();
        proxy.engage(12401, log);
        ASSERT_TRUE(proxy.engaged());
        EXPECT_EQ(setting(), pointed);
        EXPECT_TRUE(hears("reparseSlaveConfiguration")) << heard.toStdString();

        // Left as a kill leaves it: the setting made and its backup on disk.
        QFile::copy(rc, rc + ".kept");
        // Both copies are taken while the proxy is engaged, because the release below undoes the
        // setting and its backup.
        QFile::copy(backup, backup + ".kept");
        heard.clear();
        proxy.release(log);
        // The HTTPS and SOCKS keys must be absent again, as they were for the user, not merely
        // empty.
        EXPECT_EQ(setting(), user);
        EXPECT_TRUE(hears("reparseSlaveConfiguration")) << heard.toStdString();
    }
    // QFile::rename does not overwrite an existing file, so the restored kioslaverc has to go
    // first. The first SystemProxy is already destroyed here, so it cannot act on the files being
    // put in place.
    QFile::remove(rc);
    QFile::rename(rc + ".kept", rc);
    QFile::rename(backup + ".kept", backup);
    ASSERT_EQ(setting(), pointed);

    // The next run's set-up puts the user's setting back, exactly.
    SystemProxy next(std::make_shared<KioProxySetting>());
    next.setWorkingDir(work.path().toStdString());
    next.recover(log);
    EXPECT_EQ(setting(), user);
    EXPECT_FALSE(QFile::exists(backup));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    monitor.kill();
    monitor.waitForFinished(5000);
}

TEST(KioProxySettingTest, SetSystemProxyWritesKioslavercAndPutsItBack) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELQOR_TEST_KIO_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    // Without the inherited address the child cannot reach the bus of the session running the
    // tests; dbus-run-session supplies a new one.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("dbus-run-session"),
                {QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=KioProxySettingTest.ChildUnderItsOwnSessionBus")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped child also exits with 0, but it reports 0 passed tests. This line shows that the
    // child's test really ran.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace
}  // namespace velqor::proxycore
