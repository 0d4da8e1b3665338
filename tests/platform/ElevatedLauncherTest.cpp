#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

TEST(ElevatedLauncherFactory, RootRunsWithoutAskingForRights) {
    // A user's app asks through pkexec; an app run as root has the rights
    // already, so its helper starts directly, wherever it lies.
    for (const auto* mode : {"", "pkexec", "none"}) {
        EXPECT_TRUE(std::dynamic_pointer_cast<UnelevatedLauncher>(
            ElevatedLauncherFactory::create(mode, true)))
            << mode;
    }
    EXPECT_TRUE(
        std::dynamic_pointer_cast<PkexecLauncher>(ElevatedLauncherFactory::create("", false)));
}

TEST(PkexecLauncher, RefusesAHelperInAUsersBuildTreeAndElevatesAnInstalledOne) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to lay out folders owned by root and by a user";
    }
    // Under /run: every folder above the tree is root's and closed to others.
    QTemporaryDir top(QStringLiteral("/run/velqor-elevation-XXXXXX"));
    ASSERT_TRUE(top.isValid());
    const QString home = top.filePath("home/someone");
    const QString helper = home + "/src/velqor/build/dev/bin/velqor-helper";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(helper).path()));
    ASSERT_TRUE(writeScript(helper, "exit 0"));
    const auto rootOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    for (QString path = helper; path != top.path(); path = QFileInfo(path).path()) {
        ASSERT_TRUE(QFile::setPermissions(path, rootOnly)) << path.toStdString();
    }
    ASSERT_TRUE(QFile::setPermissions(top.path(), rootOnly));
    // Installed into a prefix only root can change: elevated.
    EXPECT_TRUE(PkexecLauncher::isProtectedExecutable(helper));
    // The same tree in a home folder that belongs to the user: refused.
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), 65534, 65534), 0);
    EXPECT_FALSE(PkexecLauncher::isProtectedExecutable(helper));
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
