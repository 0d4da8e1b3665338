/*
 * Exercises the service that finds, launches and commands the tunnel helper, using small shell
 * scripts as the helper and a local port as its sign of life. RecordingHelper writes its arguments
 * to a file, and TestSettings points the service at that script and at a test port while replacing
 * real waiting with a counter. The tests run each operation to its end, then compare the recorded
 * arguments, the pause count, the launches or the log. A helper started in the background may
 * write late, so its output is waited for, whereas the other commands have ended by the time their
 * task returns.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include "features/connection/data/MacosTunHelperService.h"
#include "platform/elevation/UnelevatedLauncher.h"
#include "support/EventLoop.h"
#include "support/FakeElevatedLauncher.h"
#include "support/RefusingPort.h"
#include "support/RunTask.h"
#include "support/ScopedLogRecorder.h"
#include "support/ScriptFile.h"

using namespace std::chrono_literals;
using velqor::MacosTunHelper;
using velqor::MacosTunHelperService;
using velqor::MacosTunHelperSettings;
using velqor::testing::FakeElevatedLauncher;
using velqor::testing::processEventsUntil;
using velqor::testing::readLines;
using velqor::testing::runTask;
using velqor::testing::writeScript;

namespace {

using velqor::testing::RefusingPort;

// A helper executable in its own folder that records each invocation's
// arguments, one per line, in `<folder>/args`.
struct RecordingHelper {
    // The record file lies in the temporary folder itself, not in the named one, so an odd folder
    // name never reaches the quoting inside the script. Lines are appended, so several runs add up
    // in one file. Commands in extra run after the recording.
    explicit RecordingHelper(const QString& folderName = "app", const QString& extra = {}) {
        folder = dir.filePath(folderName);
        QDir().mkpath(folder);
        path = folder + "/velqor-helper";
        args = dir.filePath("args");
        writeScript(path, "printf '%s\\n' \"$@\" >> '" + args + "'\n" + extra);
    }
    // The folder and everything in it last as long as this object, so it must outlive the helper
    // runs that use it.
    QTemporaryDir dir;
    QString folder;
    QString path;
    QString args;
};

// Settings with the helper at `helperPath`, the liveness port `port` and
// pauses that take no time but are counted (and may act, by round number).
struct TestSettings {
    MacosTunHelperSettings settings;
    // Shared with the callback inside the settings, so the count still reaches the test after the
    // service has taken its settings.
    std::shared_ptr<int> pauses = std::make_shared<int>(0);

    TestSettings(
        QString helperPath, quint16 port, std::function<void(int)> onPause = [](int) {}) {
        settings.helperPath = [helperPath] { return helperPath; };
        settings.livenessPort = port;
        // Rounds count from 1. onPause acts before the finished task is returned, so a port opened
        // in round n is already open at the probe that follows. The inner coroutine captures
        // nothing and so does not depend on its short-lived lambda.
        settings.pause = [pauses = pauses, onPause](std::chrono::milliseconds) -> QCoro::Task<> {
            onPause(++*pauses);
            return []() -> QCoro::Task<> { co_return; }();
        };
    }
};

}  // namespace

// A single quote cannot be escaped inside single quotes, so it closes the word, adds an escaped
// quote and opens the word again: it's becomes 'it'\''s'. The redirects and the trailing & detach
// the helper, so the launching shell need not wait for it.
TEST(MacosTunHelperService, LaunchCommandQuotesEveryPathAsOneWord) {
    EXPECT_EQ(
        MacosTunHelperService::launchCommand("/opt/Velqor/velqor-helper", "/var/lib/velqor", 4242),
        "'/opt/Velqor/velqor-helper' -D '/var/lib/velqor' tunnel run --watch-pid 4242 "
        "</dev/null >/dev/null 2>&1 &");
    EXPECT_EQ(
        MacosTunHelperService::launchCommand("/Users/it's/velqor-helper", "/var/lib/velqor", 7),
        "'/Users/it'\\''s/velqor-helper' -D '/var/lib/velqor' tunnel run --watch-pid 7 "
        "</dev/null >/dev/null 2>&1 &");
    EXPECT_EQ(MacosTunHelperService::shellQuote("it's"), "'it'\\''s'");
    // The input is two characters, a backslash and a double quote. Each gains a backslash, giving
    // four.
    EXPECT_EQ(MacosTunHelperService::appleScriptEscape("\\\""), "\\\\\\\"");
}

// The folder names hold quotes, a backslash, a variable, a command substitution and a wildcard. If
// the shell interpreted them, the script would not be found and no arguments would be recorded.
TEST(MacosTunHelperService, OddHelperPathsReachTheShellUnchanged) {
    for (const QString& folder : QStringList{"it's here", "say \"hi\" \\ back", "$HOME `id` *"}) {
        RecordingHelper helper(folder);
        RefusingPort nothing;
        TestSettings test(helper.path, nothing.port());
        MacosTunHelperService service(std::make_shared<velqor::platform::UnelevatedLauncher>(),
                                      test.settings);

        // Nothing will answer on the port, but the launch itself goes through.
        EXPECT_EQ(runTask(service.ensure()), MacosTunHelper::unavailable);
        // The helper runs in the background, so its six arguments may arrive after ensure has
        // already given up.
        ASSERT_TRUE(processEventsUntil([&] { return readLines(helper.args).size() == 6; }))
            << folder.toStdString();
        EXPECT_EQ(readLines(helper.args),
                  (QStringList{"-D", "/var/lib/velqor", "tunnel", "run", "--watch-pid",
                               QString::number(QCoreApplication::applicationPid())}));
        EXPECT_EQ(*test.pauses, 40);
    }
}

// The helper path does not exist, yet the result is helperRunning: the port is probed before the
// file is looked at.
TEST(MacosTunHelperService, EnsureFindsARunningHelperWithoutLaunching) {
    QTcpServer helperPort;
    // Port 0 lets the system pick a free port, which the settings then receive.
    ASSERT_TRUE(helperPort.listen(QHostAddress::LocalHost, 0));
    auto launcher = std::make_shared<FakeElevatedLauncher>();
    TestSettings test("/nonexistent/velqor-helper", helperPort.serverPort());
    MacosTunHelperService service(launcher, test.settings);

    EXPECT_EQ(runTask(service.ensure()), MacosTunHelper::helperRunning);
    EXPECT_TRUE(launcher->launches.empty());
    EXPECT_EQ(*test.pauses, 0);
}

TEST(MacosTunHelperService, EnsureWithoutAHelperFileLaunchesNothing) {
    auto launcher = std::make_shared<FakeElevatedLauncher>();
    QTemporaryDir dir;
    // The second path exists but is a folder, which must count as no helper just like the missing
    // file.
    for (const auto& path : {dir.filePath("velqor-helper"), dir.path()}) {
        RefusingPort nothing;
        TestSettings test(path, nothing.port());
        MacosTunHelperService service(launcher, test.settings);
        EXPECT_EQ(runTask(service.ensure()), MacosTunHelper::unavailable);
    }
    EXPECT_TRUE(launcher->launches.empty());
}

// After one launch, each round pauses and then probes. A port opened in round 40 is still found,
// and the service gives up after that round. A failed launch skips the polling, hence no pauses.
TEST(MacosTunHelperService, EnsureLaunchesAndPollsUpToFortyTimes) {
    struct Case {
        const char* name;
        bool launchSucceeds;
        int upAfterPause;  // 0: never
        MacosTunHelper result;
        int pauses;
    } cases[] = {
        {"declined prompt", false, 0, MacosTunHelper::unavailable, 0},
        {"up at once", true, 1, MacosTunHelper::helperRunning, 1},
        {"up on the 40th probe", true, 40, MacosTunHelper::helperRunning, 40},
        {"never up", true, 0, MacosTunHelper::unavailable, 40},
    };
    for (const auto& c : cases) {
        RecordingHelper helper;
        auto helperPort = std::make_shared<RefusingPort>();
        auto launcher = std::make_shared<FakeElevatedLauncher>();
        launcher->result = c.launchSucceeds;
        // Rounds start at 1, so a value of 0 matches none and the port stays closed.
        TestSettings test(helper.path, helperPort->port(), [&, up = c.upAfterPause](int round) {
            if (round == up) {
                EXPECT_TRUE(helperPort->listen());
            }
        });
        MacosTunHelperService service(launcher, test.settings);

        EXPECT_EQ(runTask(service.ensure()), c.result) << c.name;
        EXPECT_EQ(*test.pauses, c.pauses) << c.name;
        // One launch per ensure, whatever the outcome; the polling never launches again.
        ASSERT_EQ(launcher->launches.size(), 1u) << c.name;
        EXPECT_EQ(launcher->launches[0].executable, helper.path);
        EXPECT_EQ(launcher->launches[0].command,
                  MacosTunHelperService::launchCommand(helper.path, "/var/lib/velqor",
                                                       QCoreApplication::applicationPid()));
    }
}

TEST(MacosTunHelperService, ActivateRunsTheHelperWithSevenArguments) {
    RecordingHelper helper;
    RefusingPort nothing;
    TestSettings test(helper.path, nothing.port());
    MacosTunHelperService service(std::make_shared<FakeElevatedLauncher>(), test.settings);

    // No liveness check first: nothing listens, the helper still runs.
    EXPECT_EQ(runTask(service.activate(12334, "gvisor", true)), true);
    // The task ends only after the helper has exited, so the record can be read at once.
    EXPECT_EQ(readLines(helper.args), (QStringList{"tunnel", "activate", "--port", "12334",
                                                   "--stack", "gvisor", "--strict-route=true"}));
    EXPECT_EQ(MacosTunHelperService::activateArguments(2080, "mixed", false).last(),
              "--strict-route=false");
}

// The helper's error output becomes a single log line: the escape character and the newline each
// turn into a space. An exit status stands in when there is no text, and a successful run logs
// nothing even if it wrote some.
TEST(MacosTunHelperService, ActivateLogsWhyTheHelperRefused) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString body;
        QStringList logged;
    } cases[] = {
        {"a reason",
         "echo 'velqor-helper: the helper does not run as root' >&2; exit 1",
         {"tunnel activate failed: velqor-helper: the helper does not run as root"}},
        {"control characters",
         "printf 'a\\033[31mb\\nc' >&2; exit 1",
         {"tunnel activate failed: a [31mb c"}},
        {"no reason", "exit 4", {"tunnel activate failed: it ended with status 4"}},
        {"success", "echo 'nothing to see' >&2; exit 0", {}},
    };
    int index = 0;
    for (const auto& c : cases) {
        const auto path = dir.filePath(QString("helper-%1").arg(index++));
        ASSERT_TRUE(writeScript(path, c.body));
        RefusingPort nothing;
        TestSettings test(path, nothing.port());
        MacosTunHelperService service(std::make_shared<FakeElevatedLauncher>(), test.settings);
        // Made anew for each case, so messages from an earlier case do not count.
        velqor::testing::ScopedLogRecorder log;
        runTask(service.activate(2080, "system", false));
        EXPECT_EQ(log.messages("MacosTunHelperService"), c.logged) << c.name;
    }
}

// A helper killed by a signal has no exit status of its own and counts as failed, like a missing
// file or a run over the limit.
TEST(MacosTunHelperService, ActivateIsTrueOnlyForStatusZeroInTime) {
    QTemporaryDir dir;
    const auto marker = dir.filePath("finished");
    struct Case {
        const char* name;
        QString body;  // empty: no helper file
        std::chrono::milliseconds limit;
        bool result;
    } cases[] = {
        {"status 0", "exit 0", 5s, true},
        {"status 1", "exit 1", 5s, false},
        {"crash", "kill -9 $$", 5s, false},
        {"no helper file", {}, 5s, false},
        {"over the time limit", "sleep 0.3\ntouch '" + marker + "'", 20ms, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        // Each case gets its own name, so the one without a body does not find an earlier script.
        const auto path = dir.filePath(QString("helper-%1").arg(index++));
        if (!c.body.isEmpty()) {
            ASSERT_TRUE(writeScript(path, c.body));
        }
        RefusingPort nothing;
        TestSettings test(path, nothing.port());
        test.settings.activateLimit = c.limit;
        MacosTunHelperService service(std::make_shared<FakeElevatedLauncher>(), test.settings);
        EXPECT_EQ(runTask(service.activate(2080, "system", false)), c.result) << c.name;
    }
    // The helper that outlived the limit was left to finish.
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(processEventsUntil([&] { return QFile::exists(marker); }));
}

// Both commands append to the same record, so an answering helper leaves four words, two per
// command. With a closed port the script never runs and the record stays empty.
TEST(MacosTunHelperService, DeactivateAndShutdownRunOnlyWhenTheHelperAnswers) {
    struct Case {
        const char* name;
        bool listening;
        QStringList args;
    } cases[] = {
        {"nothing listening", false, {}},
        {"helper answering", true, {"tunnel", "deactivate", "tunnel", "exit"}},
    };
    for (const auto& c : cases) {
        RecordingHelper helper;
        RefusingPort helperPort;
        if (c.listening) {
            ASSERT_TRUE(helperPort.listen());
        }
        TestSettings test(helper.path, helperPort.port());
        MacosTunHelperService service(std::make_shared<FakeElevatedLauncher>(), test.settings);

        EXPECT_TRUE(runTask(service.deactivate())) << c.name;
        EXPECT_TRUE(runTask(service.shutdown())) << c.name;
        EXPECT_EQ(readLines(helper.args), c.args) << c.name;
    }
}

// The port answers, so both commands really try to run the helper: once with no such file, once
// with a program that exits with an error. Neither may keep the task from completing.
TEST(MacosTunHelperService, DeactivateAndShutdownSwallowFailures) {
    QTcpServer helperPort;
    ASSERT_TRUE(helperPort.listen(QHostAddress::LocalHost, 0));
    for (const QString& path : {QString("/nonexistent/velqor-helper"), QString("/bin/false")}) {
        TestSettings test(path, helperPort.serverPort());
        MacosTunHelperService service(std::make_shared<FakeElevatedLauncher>(), test.settings);
        EXPECT_TRUE(runTask(service.deactivate()));
        EXPECT_TRUE(runTask(service.shutdown()));
    }
}

TEST(MacosTunHelperService, TheDefaultHelperLiesBesideTheExecutable) {
    EXPECT_EQ(MacosTunHelperSettings{}.helperPath(),
              QCoreApplication::applicationDirPath() + "/velqor-helper");
    EXPECT_EQ(MacosTunHelperSettings{}.livenessPort, velqor::LoopbackPorts::helper());
    EXPECT_EQ(MacosTunHelperSettings{}.dataDirectory, "/var/lib/velqor");
}
