#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>

#include "support/AppProcessTest.h"
#include "support/EventLoop.h"

namespace {

// The built application ends on SIGTERM, SIGINT and SIGHUP the way its own
// quit ends it: through the event loop, with a normal exit.
class TerminationSignalTest : public velqor::testing::AppProcessTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(prepare(R"({"intro_completed": true, "silent_start": true})"));
    }
};

TEST_F(TerminationSignalTest, EachSignalEndsTheAppWithANormalExit) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        first = start();
        ASSERT_TRUE(first->waitForStarted(5000));
        ASSERT_TRUE(velqor::testing::processEventsUntil(
            [&] { return appLog().count("bootstrap took [") >= 1; }, 20000))
            << first->readAll().toStdString();
        ::kill(static_cast<pid_t>(first->processId()), signal);
        ASSERT_TRUE(first->waitForFinished(15000));
        EXPECT_EQ(first->exitStatus(), QProcess::NormalExit) << first->readAll().toStdString();
        EXPECT_EQ(first->exitCode(), 0);
        QFile::remove(home.filePath("XDG_DATA_HOME/Velqor/app.log"));
    }
}

}  // namespace
