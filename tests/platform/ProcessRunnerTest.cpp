#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/process/ProcessRunner.h"
#include "support/EventLoop.h"
#include "support/RunTask.h"
#include "support/ScriptFile.h"

using namespace std::chrono_literals;
using velqor::platform::ProcessRunner;
using velqor::testing::processEventsUntil;
using velqor::testing::runTask;
using velqor::testing::writeScript;

TEST(ProcessRunner, GivesTheExitCodeOfANormalEndOnly) {
    struct Case {
        const char* name;
        QString program;
        QStringList arguments;
        std::optional<int> exitCode;
    } cases[] = {
        {"success", "/bin/sh", {"-c", "exit 0"}, 0},
        {"failure status", "/bin/sh", {"-c", "exit 7"}, 7},
        {"killed by a signal", "/bin/sh", {"-c", "kill -9 $$"}, std::nullopt},
        {"no such program", "/nonexistent/velqor-helper", {}, std::nullopt},
        {"not executable", "/etc/hostname", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = runTask(ProcessRunner::run(c.program, c.arguments));
        EXPECT_EQ(result, c.exitCode) << c.name;
    }
}

TEST(ProcessRunner, ArgumentsReachTheProgramUnchanged) {
    QTemporaryDir dir;
    const auto out = dir.filePath("args");
    const QStringList arguments = {"it's", "a \"b\" \\c", "$HOME", "", "--x=y z"};
    auto script = QStringLiteral("printf '%s\\n' \"$@\" > ") + "'" + out + "'";
    const auto result =
        runTask(ProcessRunner::run("/bin/sh", QStringList{"-c", script, "sh"} + arguments));
    ASSERT_EQ(result, std::optional<int>(0));
    EXPECT_EQ(velqor::testing::readLines(out), arguments);
}

TEST(ProcessRunner, AProgramOutlivingTheLimitIsNotStopped) {
    QTemporaryDir dir;
    const auto marker = dir.filePath("done");
    const auto program = dir.filePath("slow");
    ASSERT_TRUE(writeScript(program, "sleep 0.3\ntouch '" + marker + "'"));

    const auto result = runTask(ProcessRunner::run(program, {}, 20ms));
    EXPECT_EQ(result, std::nullopt);
    EXPECT_FALSE(QFile::exists(marker));
    // The waiting stopped; the program itself runs to its end.
    EXPECT_TRUE(processEventsUntil([&] { return QFile::exists(marker); }, 5000));
}

TEST(ProcessRunner, KeepsWhatTheProgramSaysOnStandardErrorWithinItsLimit) {
    struct Case {
        const char* name;
        QString script;
        std::optional<int> exitCode;
        QString errorText;
    } cases[] = {
        {"a reason", "echo 'velqor-helper: not root' >&2; exit 1", 1, "velqor-helper: not root\n"},
        {"silence", "exit 0", 0, ""},
        {"standard output is not kept", "echo out; exit 3", 3, ""},
        // 100,000 bytes: the program is not held up, the first 4,096 are kept.
        {"too much", "head -c 100000 /dev/zero | tr '\\0' x >&2; exit 2", 2,
         QString(ProcessRunner::maxErrorBytes, 'x')},
    };
    for (const auto& c : cases) {
        const auto outcome =
            runTask(ProcessRunner::runKeepingErrors("/bin/sh", {"-c", c.script}, 10s));
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(outcome.errorText, c.errorText) << c.name;
    }
    EXPECT_EQ(runTask(ProcessRunner::runKeepingErrors("/nonexistent/velqor-helper", {})).exitCode,
              std::nullopt);
}
