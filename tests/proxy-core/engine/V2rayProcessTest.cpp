/*
 * Runs V2rayProcess against throwaway shell scripts, so each test decides what the engine prints
 * and how it ends. A script becomes ready by echoing the v2ray started record; start then returns
 * an empty string, or the exit text when the engine dies first. Output lines and the exit text
 * reach the fixture through handlers, which store them under one mutex and wake the waiting test.
 * The tests cover a stop that SIGTERM cannot achieve, the wording of an exit after a good start,
 * and a start that fails.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/V2rayProcess.h"
#include "support/ChildProcesses.h"
#include "support/ScriptFile.h"

// The v2ray child's supervision, with small shell programs in v2ray's place.

namespace velqor::proxycore {
namespace {

using namespace std::chrono_literals;
using velqor::testing::childProcesses;

// What v2ray prints once it listens, in its own record form.
const char* const kStarted =
    R"(echo "$(date +'%Y/%m/%d %H:%M:%S') [Warning] v2ray.com/core: V2Ray 4.34.0 started")";

class V2rayProcessTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Each call writes a new file, engine-1, engine-2 and so on, so a later case does not
    // overwrite a script that an earlier engine was started from.
    std::string engine(const QString& body) {
        const QString path = dir_.filePath(QStringLiteral("engine-%1").arg(++engines_));
        EXPECT_TRUE(velqor::testing::writeScript(path, body));
        return path.toStdString();
    }

    // Waits (10 s at most) for the exit handler; its words, or "".
    std::string exitWords() {
        // The predicate is checked before waiting, so an exit reported before this call is not
        // missed. A timeout and an exit with empty words both come back as "".
        std::unique_lock lock(mutex_);
        exited_.wait_for(lock, 10s, [this] { return words_.has_value(); });
        return words_.value_or("");
    }

    // Call this before start, or early lines and a quick exit can go by unrecorded. The handlers
    // capture the fixture, which therefore has to outlive their use.
    void watch(V2rayProcess& process) {
        process.setHandlers(
            [this](const std::string& line) {
                std::lock_guard lock(mutex_);
                lines_.push_back(line);
            },
            [this](const std::string& words) {
                std::lock_guard lock(mutex_);
                words_ = words;
                exited_.notify_all();
            });
    }

    QTemporaryDir dir_;
    int engines_ = 0;
    std::mutex mutex_;
    std::condition_variable exited_;
    std::vector<std::string> lines_;
    // Empty until the exit handler has run; that is what exitWords waits on, so it must be reset
    // between cases.
    std::optional<std::string> words_;
};

TEST_F(V2rayProcessTest, StopKillsAnEngineThatIgnoresSigterm) {
    // An ignored signal stays ignored across exec, so sleep inherits the deafness to SIGTERM. The
    // exec also keeps the shell's pid: killing that one process leaves no separate sleep behind.
    V2rayProcess process(
        engine(QStringLiteral("trap '' TERM\n%1\nexec sleep 60").arg(QString::fromUtf8(kStarted))));
    ASSERT_EQ(process.start("{}", 5s), "");
    const pid_t child = process.pid();
    ASSERT_GT(child, 0);
    const auto begin = std::chrono::steady_clock::now();
    process.stop();
    const auto took = std::chrono::steady_clock::now() - begin;
    // One second of grace, then SIGKILL; without it stop waits the minute out.
    EXPECT_LT(took, 5s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    EXPECT_EQ(process.pid(), 0);
    EXPECT_TRUE(childProcesses("sleep").empty());
    // Signal 0 sends nothing and only asks whether the pid exists. A dead but unreaped child would
    // still count, so this checks that stop collected it too.
    EXPECT_NE(kill(child, 0), 0) << "the child is still there";
}

// Both cases print the connection record after the start, and neither expected text contains it.
// The panic's two plain lines are kept and joined with " | " after the exit code, while the killed
// engine gets the signal's name alone.
TEST_F(V2rayProcessTest, TheExitNamesHowTheEngineEndedAndOnlyItsDyingWords) {
    const QString started = QString::fromUtf8(kStarted);
    // A record about one connection, with what a client sent in it.
    const QString chatter = QStringLiteral(
        R"(echo "$(date +'%Y/%m/%d %H:%M:%S') [Warning] [1248934751] proxy/socks: failed to read request > bad \x1b[2J")");
    struct Case {
        const char* name;
        QString body;
        bool killIt;
        std::string words;
    };
    const std::vector<Case> cases = {
        {"killed after connection chatter",
         started + u'\n' + chatter + u'\n' + QStringLiteral("exec sleep 60"), true,
         "v2ray exited (signal Killed)"},
        {"a panic",
         started + u'\n' + chatter +
             QStringLiteral("\necho 'panic: boom'\necho 'goroutine 1 "
                            "[running]:'\nexit 2"),
         false, "v2ray exited (exit code 2): panic: boom | goroutine 1 [running]:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        words_.reset();
        lines_.clear();
        V2rayProcess process(engine(c.body));
        watch(process);
        ASSERT_EQ(process.start("{}", 5s), "");
        // The kill waits for two lines, as many as the script prints, so the chatter has been
        // received before the exit text is made. Killing sooner could pass merely because there
        // was no chatter to leave out.
        if (c.killIt) {
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            for (;;) {
                {
                    // The lock is released before the sleep, since the line handler needs the same
                    // mutex to add what the loop is waiting for.
                    std::lock_guard lock(mutex_);
                    if (lines_.size() >= 2 || std::chrono::steady_clock::now() > deadline) {
                        break;
                    }
                }
                std::this_thread::sleep_for(5ms);
            }
            ASSERT_EQ(kill(process.pid(), SIGKILL), 0);
        }
        EXPECT_EQ(exitWords(), c.words);
    }
}

// The version banner here is not the started record, so the engine is still starting when it exits
// with 23. No handlers are set: the reason has to come from start's return value.
TEST_F(V2rayProcessTest, AFailedStartQuotesWhatTheEngineSaidWhileStarting) {
    V2rayProcess process(
        engine(QStringLiteral("echo 'V2Ray 4.34.0 (user)'\necho 'Failed to start: main: failed to "
                              "load config'\nexit 23")));
    EXPECT_EQ(process.start("{}", 5s),
              "v2ray exited (exit code 23): V2Ray 4.34.0 (user) | Failed to start: main: failed to "
              "load config");
    EXPECT_EQ(process.pid(), 0);
}

}  // namespace
}  // namespace velqor::proxycore
