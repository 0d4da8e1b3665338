#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/elevation/ElevatedLauncherFactory.h"
#include "platform/elevation/OsascriptLauncher.h"
#include "platform/elevation/PkexecLauncher.h"
#include "platform/elevation/ShellText.h"
#include "platform/elevation/UnelevatedLauncher.h"
#include "support/RunTask.h"
#include "support/ScriptFile.h"

using namespace velqor::platform;
using velqor::testing::readLines;
using velqor::testing::runTask;
using velqor::testing::writeScript;

TEST(ShellText, QuotesOneLiteralShellWord) {
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {"/opt/velqor/velqor-helper", "'/opt/velqor/velqor-helper'"},
        {"", "''"},
        {"/Users/it's/velqor-helper", "'/Users/it'\\''s/velqor-helper'"},
        {"''", "''\\'''\\'''"},
        {"a \"b\" \\c $HOME `x`", "'a \"b\" \\c $HOME `x`'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellText::shellQuote(c.in), c.out) << c.in.toStdString();
    }
}

TEST(ShellText, EscapesBackslashesBeforeDoubleQuotes) {
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {"plain", "plain"},
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        // The backslash added for the quote is not doubled again.
        {"\\\"", "\\\\\\\""},
        {"'x'", "'x'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellText::appleScriptEscape(c.in), c.out) << c.in.toStdString();
    }
}

TEST(ShellText, QuotedWordsSurviveARealShell) {
    QTemporaryDir dir;
    const auto out = dir.filePath("out");
    const QString word = "it's \"quoted\" \\ $HOME `id` *";
    const auto command =
        "printf '%s' " + ShellText::shellQuote(word) + " > " + ShellText::shellQuote(out);
    ASSERT_EQ(runTask(UnelevatedLauncher().launch("/bin/sh", command)), true);
    EXPECT_EQ(readLines(out), QStringList{word});
}

TEST(ElevatedLauncherFactory, NoneRunsWithoutElevation) {
    EXPECT_TRUE(
        std::dynamic_pointer_cast<UnelevatedLauncher>(ElevatedLauncherFactory::create("none")));
    for (const auto* mode : {"", "pkexec", "NONE", "no"}) {
        EXPECT_TRUE(
            std::dynamic_pointer_cast<PkexecLauncher>(ElevatedLauncherFactory::create(mode)))
            << mode;
    }
    // The test main sets VELQOR_ELEVATION=none.
    EXPECT_TRUE(std::dynamic_pointer_cast<UnelevatedLauncher>(ElevatedLauncherFactory::create()));
}

TEST(PkexecLauncher, ElevatesOnlyFilesThatOnlyRootCanChange) {
    QTemporaryDir dir;
    const auto ownFile = dir.filePath("velqor-helper");
    ASSERT_TRUE(writeScript(ownFile, "exit 0"));
    struct Case {
        QString path;
        bool isProtected;
    } cases[] = {
        {"/usr/bin/env", true},
        {"/bin/sh", true},  // through root-owned links
        {ownFile, false},   // in a directory others can write to, or owned by the user
        {dir.path(), false},
        {"/usr/bin", false},  // not a file
        {"/nonexistent/velqor-helper", false},
        {"usr/bin/env", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PkexecLauncher::isProtectedExecutable(c.path), c.isProtected)
            << c.path.toStdString();
    }
}

TEST(PkexecLauncher, RunsTheCommandThroughPkexecAndSh) {
    EXPECT_EQ(PkexecLauncher::arguments("'/x' -D '/var/lib/velqor' &"),
              (QStringList{"/bin/sh", "-c", "'/x' -D '/var/lib/velqor' &"}));

    // A stand-in for pkexec that records its arguments and runs them.
    QTemporaryDir dir;
    const auto pkexec = dir.filePath("pkexec");
    const auto args = dir.filePath("args");
    ASSERT_TRUE(writeScript(pkexec, "printf '%s\\n' \"$@\" > '" + args + "'\nexec \"$@\""));
    PkexecLauncher launcher(pkexec);

    EXPECT_EQ(runTask(launcher.launch("/bin/sh", "exit 0")), true);
    EXPECT_EQ(readLines(args), (QStringList{"/bin/sh", "-c", "exit 0"}));
    // A declined prompt: pkexec ends with a non-zero status.
    EXPECT_EQ(runTask(launcher.launch("/bin/sh", "exit 126")), false);

    // A helper the user could have replaced is never elevated.
    QFile::remove(args);
    const auto ownFile = dir.filePath("velqor-helper");
    ASSERT_TRUE(writeScript(ownFile, "exit 0"));
    EXPECT_EQ(runTask(launcher.launch(ownFile, "'" + ownFile + "' &")), false);
    EXPECT_FALSE(QFile::exists(args));

    EXPECT_EQ(runTask(PkexecLauncher(dir.filePath("missing")).launch("/bin/sh", "exit 0")), false);
}

TEST(OsascriptLauncher, BuildsTheDoShellScriptText) {
    const QString command =
        "'/Users/a \"b\" \\c/velqor-helper' -D '/Library/Application Support/Velqor' tunnel run "
        "--watch-pid 42 </dev/null >/dev/null 2>&1 &";
    const QString script =
        "do shell script \"'/Users/a \\\"b\\\" \\\\c/velqor-helper' -D '/Library/Application "
        "Support/Velqor' tunnel run --watch-pid 42 </dev/null >/dev/null 2>&1 &\" with "
        "administrator privileges";
    EXPECT_EQ(OsascriptLauncher::script(command), script);
    EXPECT_EQ(OsascriptLauncher::arguments(command), (QStringList{"-e", script}));

    // The script runner's exit status decides.
    QTemporaryDir dir;
    const auto osascript = dir.filePath("osascript");
    const auto args = dir.filePath("args");
    ASSERT_TRUE(writeScript(osascript, "printf '%s\\n' \"$@\" > '" + args + "'\n[ \"$1\" = -e ]"));
    EXPECT_EQ(runTask(OsascriptLauncher(osascript).launch("/x", command)), true);
    EXPECT_EQ(readLines(args), (QStringList{"-e", script}));
    ASSERT_TRUE(writeScript(osascript, "exit 1"));
    EXPECT_EQ(runTask(OsascriptLauncher(osascript).launch("/x", command)), false);
}

TEST(UnelevatedLauncher, RunsTheCommandWithSh) {
    EXPECT_EQ(UnelevatedLauncher::arguments("exit 0"), (QStringList{"-c", "exit 0"}));
    UnelevatedLauncher launcher;
    EXPECT_EQ(runTask(launcher.launch("/any", "exit 0")), true);
    EXPECT_EQ(runTask(launcher.launch("/any", "exit 3")), false);
}
