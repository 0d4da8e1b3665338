/*
 * Runs the helper executable as client and as daemon and checks exit codes, recorded lines and who
 * may control whom. A client command reaches a daemon that is already running, and the daemon
 * lives until it is told to exit or the process it watches ends. There is one port for all
 * helpers, so each test first makes sure that no helper answers.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "HelperRun.h"
#include "features/connection/data/MacosTunHelperService.h"
#include "support/EventLoop.h"
#include "support/RunTask.h"
#include "support/ScriptFile.h"

using velqor::MacosTunHelperService;
using velqor::testing::helperAnswers;
using velqor::testing::HelperDaemonRun;
using velqor::testing::helperExecutable;
using velqor::testing::noHelperAnswers;
using velqor::testing::processEventsUntil;
using velqor::testing::readLines;
using velqor::testing::runHelper;
using velqor::testing::runTask;

namespace {

// Put before a command, this runs it as uid and gid 65534 without supplementary groups. It serves
// for clients and for a daemon alike.
const QStringList kAsNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};

}  // namespace

TEST(VelqorHelper, RefusesUnknownCommandLinesAndNeedsARunningHelper) {
    // A helper left running would answer the first commands below, and they would not end with 3.
    ASSERT_TRUE(noHelperAnswers());
    // Code 3 is a valid command with no helper to take it, 1 a valid run that fails, and 2 a
    // command line that is refused. 2147483647 is above any pid Linux hands out, so there is
    // nothing to watch. The cases for 2 each miss the valid form by a little, such as port 0, a
    // relative -D path or a strict-route value set apart by a blank.
    struct Case {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {{"tunnel", "deactivate"}, 3},
        {{"tunnel", "exit"}, 3},
        {{"tunnel", "activate", "--port", "2080", "--stack", "mixed", "--strict-route=false"}, 3},
        {{"-D", "/var/lib/velqor", "tunnel", "run", "--watch-pid", "2147483647"}, 1},
        {{}, 2},
        {{"tunnel"}, 2},
        {{"tunnel", "up"}, 2},
        {{"tunnel", "deactivate", "now"}, 2},
        {{"tunnel", "activate", "--port", "0", "--stack", "mixed", "--strict-route=false"}, 2},
        {{"tunnel", "activate", "--port", "2080", "--stack", "tap", "--strict-route=false"}, 2},
        {{"tunnel", "activate", "--port", "2080", "--stack", "mixed", "--strict-route", "true"}, 2},
        {{"tunnel", "activate", "--port", "2080", "--stack", "mixed", "--strict-route=yes"}, 2},
        {{"tunnel", "activate", "--port", "2080", "--stack", "mixed"}, 2},
        {{"tunnel", "run", "--watch-pid", "1"}, 2},
        {{"-D", "var/lib/velqor", "tunnel", "run", "--watch-pid", "1"}, 2},
        {{"-D", "/var/lib/velqor", "tunnel", "run", "--watch-pid", "x"}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runHelper(c.arguments).exitCode, c.exitCode)
            << c.arguments.join(' ').toStdString();
    }
}

TEST(VelqorHelper, RunsUntilTheWatchedProcessIsGone) {
    ASSERT_TRUE(noHelperAnswers());
    QTemporaryDir dir;
    const auto record = dir.filePath("record");
    QProcess watched;
    watched.start("sleep", {"30"});
    // The pid is read next, and it exists only once the process has started.
    ASSERT_TRUE(watched.waitForStarted());
    const auto watchedPid = QString::number(watched.processId());

    HelperDaemonRun daemon(watched.processId(), record);
    ASSERT_TRUE(daemon.up());
    // One helper at a time: a second one finds the port taken.
    EXPECT_EQ(runHelper({"-D", "/var/lib/velqor", "tunnel", "run", "--watch-pid",
                         QString::number(QCoreApplication::applicationPid())})
                  .exitCode,
              1);

    watched.kill();
    // Also reaps the child: until then a killed process remains as a zombie and its pid still
    // exists.
    ASSERT_TRUE(watched.waitForFinished());
    ASSERT_TRUE(daemon.process.waitForFinished(5000));
    // Losing the watched process is a regular end, not a failure.
    EXPECT_EQ(daemon.process.exitCode(), 0);
    EXPECT_FALSE(helperAnswers());
    EXPECT_EQ(readLines(record),
              (QStringList{"tunnel run -D /var/lib/velqor --watch-pid " + watchedPid,
                           "watched process " + watchedPid + " is gone"}));
}

TEST(VelqorHelper, RefusesControlFromAnotherUser) {
    if (::geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty()) {
        GTEST_SKIP() << "needs root and setpriv to act as another user";
    }
    ASSERT_TRUE(noHelperAnswers());
    QTemporaryDir dir;
    const auto record = dir.filePath("record");
    const auto ownPid = QCoreApplication::applicationPid();
    {
        // The helper of this (root) process: another user's commands are refused.
        HelperDaemonRun daemon(ownPid, record);
        ASSERT_TRUE(daemon.up());
        // The code is 1 and not 3: the helper was reached, but it refused the caller.
        EXPECT_EQ(runHelper({"tunnel", "deactivate"}, kAsNobody).exitCode, 1);
        EXPECT_EQ(runHelper({"tunnel", "exit"}, kAsNobody).exitCode, 1);
        // The refused exit must not have stopped the helper.
        EXPECT_TRUE(helperAnswers());
        EXPECT_EQ(runHelper({"tunnel", "deactivate"}).exitCode, 0);
        EXPECT_EQ(
            readLines(record),
            (QStringList{"tunnel run -D /var/lib/velqor --watch-pid " + QString::number(ownPid),
                         "refused uid 65534: deactivate", "refused uid 65534: exit",
                         "tunnel deactivate: ok"}));
    }
    {
        // A control socket held by another user is not spoken to.
        HelperDaemonRun daemon(ownPid, {}, kAsNobody);
        ASSERT_TRUE(daemon.up());
        const auto run = runHelper({"tunnel", "deactivate"});
        // Even root as the client is turned down, so ownership is checked from both ends of the
        // connection.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errorOutput.contains("belongs to another user"))
            << run.errorOutput.toStdString();
    }
}
