/*
 * Runs a real core engine and compares the desktop's proxy values before, during and after a run.
 * The fixture first stores a known user setting and a one-server config in a temporary folder; a
 * test then passes options through changeSettings, starts or restarts the core, and reads the
 * setting back. Because the setting follows the start's answer, its arrival is polled for, while
 * its removal is read directly after stop or restart returns. The exit and kill cases run this
 * same test binary as a child process that shares the parent's config and working folders, so the
 * parent can see what the child left behind.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/CoreEngine.h"
#include "support/DesktopProxyValues.h"
#include "support/EventLoop.h"

// The core points GNOME's proxy setting (through `gsettings`, on the keyfile
// back end under this process's private config folder) at its mixed port
// while it runs in the system-proxy mode.

namespace velqor::proxycore {
namespace {

using velqor::testing::DesktopProxyValues;

// The tests look at the core's state, its files and the desktop setting; none of them sends
// traffic through this server.
const char* const kOneServer =
    R"({"outbounds":[{"type":"vless","tag":"A","server":"127.0.0.1","server_port":9}]})";
// This is the literal form that summary() gives: the mode, then a host and port for http, https
// and socks. SetUp writes just the mode and the http pair, so https and socks show their reset
// state, an empty host and port 0.
const char* const kUserSetting = "auto http proxy.example:3128 https :0 socks :0";

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class CoreSystemProxyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The local proxy, and so the desktop's setting, follows the options.
        qunsetenv("VELQOR_CORE_TEST_MIXED_PORT");
        ASSERT_TRUE(dirs_.isValid());
        // The reset comes first, so that values an earlier test left behind cannot mix with the
        // ones set here. The assert at the end makes sure that later comparisons start from
        // exactly kUserSetting.
        DesktopProxyValues::reset();
        DesktopProxyValues::set("org.gnome.system.proxy", "mode", "'auto'");
        DesktopProxyValues::set("org.gnome.system.proxy.http", "host", "'proxy.example'");
        DesktopProxyValues::set("org.gnome.system.proxy.http", "port", "3128");
        ASSERT_EQ(DesktopProxyValues::summary(), kUserSetting);
        configPath_ = dirs_.filePath("a.json").toStdString();
        // The temporary stream is destroyed at the end of the statement, so the file is flushed
        // and closed before an engine reads it.
        std::ofstream(configPath_) << kOneServer;
    }

    void TearDown() override { qputenv("VELQOR_CORE_TEST_MIXED_PORT", mixedPort_); }

    // The first and third folders are the temporary folder itself, while the working folder is its
    // "work" subfolder. The log and the backup of the user's setting are looked for in the latter.
    CoreDirectories directories() const {
        return {dirs_.path().toStdString(), workingDir(), dirs_.path().toStdString()};
    }
    std::string workingDir() const { return dirs_.filePath("work").toStdString(); }

    // Builds the JSON by hand: options(true, 12401) gives
    // {"mixed-port":12401,"set-system-proxy":true}.
    static std::string options(bool systemProxy, int port) {
        return std::string(R"({"mixed-port":)") + std::to_string(port) + R"(,"set-system-proxy":)" +
               (systemProxy ? "true" : "false") + "}";
    }
    // The core sets the desktop's proxy just after it answers the start.
    static bool pointsAt(int port) {
        // The summary is read again on each poll, and the wait ends as soon as it matches. False
        // means that the limit passed without the setting pointing at this port.
        return velqor::testing::processEventsUntil(
            [&] { return DesktopProxyValues::summary() == DesktopProxyValues::pointingAt(port); },
            10000);
    }
    tvcore::StartRequest request() const {
        tvcore::StartRequest out;
        out.set_configpath(configPath_);
        out.set_configname("Velqor");
        return out;
    }

    // Initialised while the fixture is constructed, which is before SetUp unsets the variable, so
    // TearDown has the earlier value to put back.
    QByteArray mixedPort_ = qgetenv("VELQOR_CORE_TEST_MIXED_PORT");
    QTemporaryDir dirs_;
    std::string configPath_;
};

TEST_F(CoreSystemProxyTest, SetWhileStartedInTheSystemProxyModeAndPutBackAtStop) {
    CoreEngine engine(directories(), false);
    engine.changeSettings(options(true, 12401));
    ASSERT_EQ(engine.start(request()).corestate(), tvcore::STARTED);
    EXPECT_TRUE(pointsAt(12401)) << DesktopProxyValues::summary().toStdString();
    engine.stop();
    // There is no polling here: the user's setting has to be back by the time stop() returns.
    EXPECT_EQ(DesktopProxyValues::summary(), kUserSetting);
}

TEST_F(CoreSystemProxyTest, AStopBeforeTheSettingIsMadeLeavesTheUsersSetting) {
    CoreEngine engine(directories(), false);
    engine.changeSettings(options(true, 12401));
    ASSERT_EQ(engine.start(request()).corestate(), tvcore::STARTED);
    // Nothing waits for the setting between start and stop, so the stop may overtake the work of
    // making it. Both orders are allowed, and both must end with the user's setting.
    engine.stop();
    EXPECT_EQ(DesktopProxyValues::summary(), kUserSetting);
    // The next run's setting comes after whatever the first run left to do.
    engine.changeSettings(options(true, 12402));
    ASSERT_EQ(engine.start(request()).corestate(), tvcore::STARTED);
    // The second run uses another port, so a setting left over from the first run, at 12401,
    // cannot satisfy this wait.
    EXPECT_TRUE(pointsAt(12402)) << DesktopProxyValues::summary().toStdString();
    engine.stop();
    EXPECT_EQ(DesktopProxyValues::summary(), kUserSetting);
    // Whether the first run's setting was made before the stop reached the
    // worker depends on the scheduler; if it was, it was put back before the
    // first run ended, never after the second one began.
    const std::string log = readAll(workingDir() + "/box.log");
    const auto set = log.find("system proxy set to 127.0.0.1:12401");
    // The search begins at the first "core stopped", which skips the first run's own "starting
    // Velqor" line and finds the second run's.
    const auto secondStart = log.find("starting Velqor", log.find("core stopped"));
    if (set != std::string::npos) {
        // Positions in the log stand for order in time. With the setting made at 100, put back at
        // 160, the core stopped at 220 and the second start at 300, both checks hold. If the "put
        // back" line is absent, find gives npos, the largest value, and the checks fail.
        const auto putBack = log.find("system proxy put back", set);
        EXPECT_LT(putBack, log.find("core stopped", set)) << log;
        EXPECT_LT(putBack, secondStart) << log;
    }
}

// One engine goes through off, on at 12402, on at 12403, and off again. Ending at kUserSetting
// also shows that moving from one port to the next does not save the core's own address as the
// user's setting.
TEST_F(CoreSystemProxyTest, ARestartFollowsTheModeOfItsOptions) {
    CoreEngine engine(directories(), false);
    engine.changeSettings(options(false, 12401));
    ASSERT_EQ(engine.start(request()).corestate(), tvcore::STARTED);
    EXPECT_EQ(DesktopProxyValues::summary(), kUserSetting);

    engine.changeSettings(options(true, 12402));
    ASSERT_EQ(engine.restart(request()).corestate(), tvcore::STARTED);
    EXPECT_TRUE(pointsAt(12402)) << DesktopProxyValues::summary().toStdString();

    engine.changeSettings(options(true, 12403));
    ASSERT_EQ(engine.restart(request()).corestate(), tvcore::STARTED);
    EXPECT_TRUE(pointsAt(12403)) << DesktopProxyValues::summary().toStdString();

    engine.changeSettings(options(false, 12403));
    ASSERT_EQ(engine.restart(request()).corestate(), tvcore::STARTED);
    EXPECT_EQ(DesktopProxyValues::summary(), kUserSetting);
}

TEST_F(CoreSystemProxyTest, WithoutGsettingsOrItsSchemaOneWarningAndTheCoreStarts) {
    struct Case {
        const char* name;
        const char* variable;
        QByteArray value;
    };
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // An empty folder as PATH hides the gsettings program; as XDG_DATA_DIRS it leaves the program
    // in place but hides the schemas it looks up there.
    const std::vector<Case> cases = {
        {"no gsettings", "PATH", empty.path().toLocal8Bit()},
        {"no schema", "XDG_DATA_DIRS", empty.path().toLocal8Bit()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray saved = qgetenv(c.variable);
        // The log starts afresh for each case, so the count of warnings below covers one run.
        // Removing a file that does not exist is not an error here.
        std::filesystem::remove(workingDir() + "/box.log");
        {
            CoreEngine engine(directories(), false);
            engine.changeSettings(options(true, 12401));
            qputenv(c.variable, c.value);
            // The answer is kept and checked after the variable is restored; a fatal assert at
            // this point would leave the test with the environment still changed.
            const auto started = engine.start(request());
            EXPECT_TRUE(velqor::testing::processEventsUntil(
                [&] {
                    return readAll(workingDir() + "/box.log").find("system proxy not set") !=
                           std::string::npos;
                },
                10000));
            // The stop runs while the tool or schema is still hidden, so the single warning
            // allowed below covers the stop as well as the start.
            engine.stop();
            qputenv(c.variable, saved);
            EXPECT_EQ(started.corestate(), tvcore::STARTED);
        }
        EXPECT_EQ(DesktopProxyValues::summary(), kUserSetting);
        const std::string log = readAll(workingDir() + "/box.log");
        std::size_t warnings = 0;
        // Each search resumes one character past the last match, so the loop moves on and ends at
        // npos.
        for (std::size_t at = log.find(" WARNING "); at != std::string::npos;
             at = log.find(" WARNING ", at + 1)) {
            ++warnings;
        }
        EXPECT_EQ(warnings, 1u) << log;
        EXPECT_NE(log.find("system proxy not set"), std::string::npos) << log;
        EXPECT_FALSE(std::filesystem::exists(workingDir() + "/system-proxy.json"));
    }
}

// Run by the test below as a process of its own: starts in the system-proxy
// mode in the folders it is given and waits to be killed.
TEST_F(CoreSystemProxyTest, ChildEngagesAndWaits) {
    const QByteArray workingDir = qgetenv("VELQOR_TEST_SYSTEM_PROXY_CHILD");
    if (workingDir.isEmpty()) {
        GTEST_SKIP() << "started only by KilledWhileSetIsPutBackAtTheNextSetUp";
    }
    // From here on the child uses the parent's config folder, where the parent reads the result.
    // SetUp has already run, under the folder the process began with.
    qputenv("XDG_CONFIG_HOME", qgetenv("VELQOR_TEST_SYSTEM_PROXY_CONFIG"));
    // Allocated and not deleted, so no engine destructor puts the setting back in either ending.
    // All three folders are the parent's working folder, which places the log and backup where the
    // parent looks.
    auto* engine = new CoreEngine(
        {workingDir.toStdString(), workingDir.toStdString(), workingDir.toStdString()}, false);
    engine->changeSettings(options(true, 12404));
    ASSERT_EQ(engine->start(request()).corestate(), tvcore::STARTED);
    ASSERT_TRUE(pointsAt(12404)) << DesktopProxyValues::summary().toStdString();
    std::printf("engaged\n");
    // Standard output is a pipe here and therefore buffered; without the flush the parent might
    // not see the line while the child waits.
    std::fflush(stdout);
    // std::exit runs exit handlers and static destructors but does not unwind this function or
    // reach TearDown. Any value other than "exit" leads to the wait below.
    if (qgetenv("VELQOR_TEST_SYSTEM_PROXY_CHILD_ENDS") == "exit") {
        // Ends the process as a quit does, without stopping the core.
        std::exit(0);
    }
    // The condition is never true, so this just keeps the event loop running until the kill
    // arrives or the limit passes.
    velqor::testing::processEventsUntil([] { return false; }, 60000);
    ADD_FAILURE() << "not killed";
}

// Starts this test binary again, filtered to ChildEngagesAndWaits, and tells it through the
// environment which folders to use and how to end.
class EngagedChild {
  public:
    EngagedChild(const std::string& workingDir, const QString& ends) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELQOR_TEST_SYSTEM_PROXY_CHILD", QString::fromStdString(workingDir));
        environment.insert("VELQOR_TEST_SYSTEM_PROXY_CHILD_ENDS", ends);
        environment.insert("VELQOR_TEST_SYSTEM_PROXY_CONFIG",
                           qEnvironmentVariable("XDG_CONFIG_HOME"));
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=CoreSystemProxyTest.ChildEngagesAndWaits")});
    }
    bool engaged() {
        velqor::testing::processEventsUntil(
            [&] {
                process.waitForReadyRead(50);
                // peek leaves the output in the buffer, so a failing assert can still print it
                // with readAll. A child that has ended also stops the wait, and the check after it
                // decides: one that printed the line and then exited still counts as engaged.
                return process.peek(1 << 16).contains("engaged\n") ||
                       process.state() == QProcess::NotRunning;
            },
            30000);
        return process.peek(1 << 16).contains("engaged\n");
    }
    QProcess process;
};

TEST_F(CoreSystemProxyTest, AProcessThatExitsWhileSetPutsItBack) {
    EngagedChild child(workingDir(), QStringLiteral("exit"));
    ASSERT_TRUE(child.engaged()) << child.process.readAll().toStdString();
    ASSERT_TRUE(child.process.waitForFinished(15000));
    EXPECT_EQ(child.process.exitCode(), 0);
    // No engine exists in this process, so the setting can only have been put back by the child on
    // its way out.
    EXPECT_EQ(DesktopProxyValues::summary(), kUserSetting);
    EXPECT_FALSE(std::filesystem::exists(workingDir() + "/system-proxy.json"));
}

TEST_F(CoreSystemProxyTest, KilledWhileSetIsPutBackAtTheNextSetUp) {
    EngagedChild child(workingDir(), QStringLiteral("kill"));
    ASSERT_TRUE(child.engaged()) << child.process.readAll().toStdString();
    EXPECT_EQ(DesktopProxyValues::summary(), DesktopProxyValues::pointingAt(12404));
    ::kill(static_cast<pid_t>(child.process.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the child gets no chance to clean up. Waiting for its end makes
    // the next read describe what a dead process left.
    ASSERT_TRUE(child.process.waitForFinished(10000));
    // Nobody put it back...
    EXPECT_EQ(DesktopProxyValues::summary(), DesktopProxyValues::pointingAt(12404));

    // ...until the next run sets the core up, before any start.
    CoreEngine engine(directories(), false);
    // Constructing the engine on the child's working folder has to be enough: no options, start or
    // event loop come before this check.
    EXPECT_EQ(DesktopProxyValues::summary(), kUserSetting);
    EXPECT_FALSE(std::filesystem::exists(workingDir() + "/system-proxy.json"));
    EXPECT_NE(readAll(workingDir() + "/box.log").find("earlier run"), std::string::npos);
}

}  // namespace
}  // namespace velqor::proxycore
