#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "support/AppProcessTest.h"
#include "support/EventLoop.h"

namespace {

// The built application, offscreen, in fresh directories of its own under
// `home` (its runtime folder, where the single-instance socket lives,
// included), signed out and with the intro done.
class SecondStartTest : public velqor::testing::AppProcessTest {
  protected:
    void SetUp() override {
        // Silent start: the window stays hidden (minimised without a tray).
        ASSERT_NO_FATAL_FAILURE(prepare(R"({"intro_completed": true, "silent_start": true})"));
    }

    // Starts the first instance, then a second one with `arguments`.
    void secondStartRaisesTheWindow(const QStringList& arguments);
};

// A second start while one runs hands over (here: asks for the window) and
// ends at once with success; the first one's app.log keeps its lines, and
// the first raises its hidden window.
TEST_F(SecondStartTest, HandsOverRaisesTheRunningWindowAndLeavesItsLogAlone) {
    ASSERT_NO_FATAL_FAILURE(secondStartRaisesTheWindow({}));
}

// A link handed over is handled in sight: the hidden window comes forward
// as for a bare second start.
TEST_F(SecondStartTest, ALinkHandedOverRaisesTheHiddenWindow) {
    ASSERT_NO_FATAL_FAILURE(
        secondStartRaisesTheWindow({QStringLiteral("clash://install-config?url=x")}));
}

void SecondStartTest::secondStartRaisesTheWindow(const QStringList& arguments) {
    first = start();
    ASSERT_TRUE(first->waitForStarted(5000));
    ASSERT_TRUE(velqor::testing::processEventsUntil(
        [&] { return appLog().contains("bootstrap took ["); }, 20000))
        << first->readAll().toStdString();
    const QString before = appLog();
    ASSERT_FALSE(before.contains("another start asked for the window"));

    second = start(arguments);
    ASSERT_TRUE(second->waitForStarted(5000));
    ASSERT_TRUE(second->waitForFinished(10000)) << "the second start must end by itself";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAll().toStdString();

    EXPECT_TRUE(velqor::testing::processEventsUntil(
        [&] { return appLog().contains("another start asked for the window"); }, 5000))
        << appLog().toStdString();
    const QString after = appLog();
    EXPECT_TRUE(after.startsWith(before)) << "the first run's lines are kept";
    EXPECT_EQ(after.count("bootstrap took ["), 1) << after.toStdString();
    EXPECT_EQ(after.count("[logs repository] initialized"), 1) << after.toStdString();
    EXPECT_FALSE(after.contains("error initializing")) << after.toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
}

}  // namespace
