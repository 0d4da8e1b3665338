#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "platform/process/PosixTerminationSignals.h"
#include "support/EventLoop.h"

using velqor::platform::PosixTerminationSignals;
using velqor::testing::processEventsUntil;

namespace {

// Killed by the signal, or (the signal being blocked inside its own
// handler) ended with the shell's status for it.
bool endedBySigterm(int status) {
    return (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) ||
           (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM);
}

sighandler_t currentDisposition(int number) {
    struct sigaction current {};
    ::sigaction(number, nullptr, &current);
    return current.sa_handler;
}

// Sets a signal's disposition for the scope of a test and puts back the one
// this process was started with.
class Disposition {
  public:
    Disposition(int number, sighandler_t handler) : number_(number) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        ::sigaction(number_, &action, &inherited_);
    }
    ~Disposition() { ::sigaction(number_, &inherited_, nullptr); }
    Disposition(const Disposition&) = delete;
    Disposition& operator=(const Disposition&) = delete;

  private:
    int number_;
    struct sigaction inherited_ {};
};

}  // namespace

// Each signal reaches the handler on the event loop, never from inside the
// signal handler; the defaults come back when the watcher goes.
TEST(PosixTerminationSignals, EachSignalRunsTheHandlerOnTheEventLoop) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        // A test runner started in the background inherits SIGINT ignored.
        Disposition byDefault(number, SIG_DFL);
        {
            PosixTerminationSignals watcher;
            ASSERT_TRUE(watcher.isInstalled());
            int handled = 0;
            watcher.setHandler([&] { ++handled; });
            ASSERT_EQ(::raise(number), 0);
            EXPECT_EQ(handled, 0) << "not from the signal handler";
            EXPECT_TRUE(processEventsUntil([&] { return handled == 1; }));
        }
        EXPECT_EQ(currentDisposition(number), SIG_DFL);
    }
}

// A signal the app was started with ignored (nohup, a background job) stays
// ignored while the watcher lives, and after; the others are still watched.
TEST(PosixTerminationSignals, ASignalIgnoredAtStartStaysIgnored) {
    Disposition ignored(SIGHUP, SIG_IGN);
    Disposition byDefault(SIGTERM, SIG_DFL);
    {
        PosixTerminationSignals watcher;
        ASSERT_TRUE(watcher.isInstalled());
        int handled = 0;
        watcher.setHandler([&] { ++handled; });
        EXPECT_EQ(currentDisposition(SIGHUP), SIG_IGN);
        ASSERT_EQ(::raise(SIGHUP), 0);
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_TRUE(processEventsUntil([&] { return handled == 1; }));
        EXPECT_EQ(handled, 1) << "only SIGTERM reached the handler";
    }
    EXPECT_EQ(currentDisposition(SIGHUP), SIG_IGN);
    EXPECT_EQ(currentDisposition(SIGTERM), SIG_DFL);
}

// A second request while the first is being handled (the quit sequence may
// wait for the core and the helper) ends the process at once.
TEST(PosixTerminationSignalsDeathTest, ASecondSignalEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            PosixTerminationSignals watcher;
            bool handled = false;
            watcher.setHandler([&] { handled = true; });
            ::raise(SIGTERM);
            processEventsUntil([&] { return handled; });
            if (handled) {
                ::raise(SIGTERM);
            }
            processEventsUntil([] { return false; }, 2000);
            std::exit(0);
        },
        endedBySigterm, "");
}
