/*
 * Checks the window manager against a real QWindow, comparing what the manager reports with the
 * state of the window itself. Most tests use a fixture that joins the window, the manager and a
 * counter for quit requests; a listener records window events as strings. Window state may change
 * through the event loop, so some checks wait for a condition and others drain the queue first.
 * The two views can differ on purpose: a minimised window is still visible to Qt but not to the
 * manager.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "platform/window/QtWindowManager.h"
#include "support/EventLoop.h"

using namespace velqor;
using velqor::testing::processEventsUntil;

namespace {

class RecordingListener : public platform::WindowListener {
  public:
    void onWindowClose() override { events << QStringLiteral("close"); }
    void onWindowMoved() override { events << QStringLiteral("moved"); }
    void onWindowResized() override { events << QStringLiteral("resized"); }
    void onWindowMaximize() override { events << QStringLiteral("maximize"); }
    void onWindowUnmaximize() override { events << QStringLiteral("unmaximize"); }
    QStringList events;
};

// The window is declared before the manager, so it exists when its address is passed on and is
// destroyed after the manager. The quit callback captures this, so a Fixture must stay where it
// was built and not be copied or moved.
struct Fixture {
    QWindow window;
    int quits = 0;
    platform::QtWindowManager manager{&window,
                                      {.canPlaceWindows = true, .quit = [this] { ++quits; }}};
};

}  // namespace

TEST(QtWindowManager, ReadyToShowSizesAndCentresTheHiddenWindow) {
    Fixture f;
    f.manager.waitUntilReadyToShow(
        {.size = QSizeF(868, 668), .center = true, .minimumSize = QSizeF(368, 568)});
    EXPECT_FALSE(f.window.isVisible());
    EXPECT_EQ(f.manager.getSize(), QSizeF(868, 668));
    EXPECT_EQ(f.window.minimumSize(), QSize(368, 568));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QPointF position = *f.manager.getPosition();
    // Half of 868 is 434 and half of 668 is 334, so position plus half the size gives the window's
    // centre. The tolerance of one pixel is needed because QRect::center() rounds to whole pixels.
    EXPECT_NEAR(position.x() + 434, available.center().x(), 1);
    EXPECT_NEAR(position.y() + 334, available.center().y(), 1);

    // A size below the minimum is raised to it.
    f.manager.waitUntilReadyToShow(
        {.size = QSizeF(100, 100), .center = false, .minimumSize = QSizeF(368, 568)});
    EXPECT_EQ(f.manager.getSize(), QSizeF(368, 568));
}

TEST(QtWindowManager, PreventedCloseReachesTheListenersAndKeepsTheWindow) {
    Fixture f;
    RecordingListener listener;
    f.manager.addListener(&listener);
    f.manager.show();
    ASSERT_TRUE(f.window.isVisible());

    f.manager.setPreventClose(true);
    f.window.close();
    EXPECT_TRUE(f.window.isVisible());
    EXPECT_TRUE(listener.events.contains("close"));

    // The listener goes before the second close, so one close shows two things: the window now
    // really hides, and a removed listener hears nothing.
    f.manager.removeListener(&listener);
    listener.events.clear();
    f.manager.setPreventClose(false);
    f.window.close();
    EXPECT_FALSE(f.window.isVisible());
    EXPECT_FALSE(listener.events.contains("close"));
}

TEST(QtWindowManager, MaximiseKeepsAHiddenWindowHiddenAndIsReported) {
    Fixture f;
    RecordingListener listener;
    f.manager.addListener(&listener);
    f.manager.maximize();
    EXPECT_FALSE(f.window.isVisible());
    EXPECT_TRUE(f.manager.isMaximized());
    f.manager.show();
    EXPECT_TRUE(f.manager.isVisible());
    EXPECT_TRUE(f.manager.isMaximized());

    // The state is cleared on the QWindow, not through the manager, so the report has to come from
    // watching the window. It may arrive later, hence the wait.
    f.window.setWindowStates(Qt::WindowNoState);
    EXPECT_TRUE(processEventsUntil([&] { return listener.events.contains("unmaximize"); }));
}

TEST(QtWindowManager, MinimisedCountsAsNotVisibleAndShowRestoresIt) {
    Fixture f;
    f.manager.minimize();
    EXPECT_TRUE(f.window.isVisible());
    EXPECT_FALSE(f.manager.isVisible());
    f.manager.show();
    EXPECT_TRUE(f.manager.isVisible());
    EXPECT_FALSE(f.window.windowStates().testFlag(Qt::WindowMinimized));
    f.manager.hide();
    EXPECT_FALSE(f.window.isVisible());
}

TEST(QtWindowManager, WithoutPlacementPositionsAreNeitherReadNorSet) {
    // Built by hand because the fixture always allows placement. The frame position is set on the
    // window directly, so 5, 6 still being there shows that setPosition did nothing.
    QWindow window;
    platform::QtWindowManager manager(&window, {.canPlaceWindows = false, .quit = [] {}});
    window.setFramePosition(QPoint(5, 6));
    manager.setPosition(QPointF(300, 200));
    EXPECT_EQ(window.framePosition(), QPoint(5, 6));
    EXPECT_EQ(manager.getPosition(), std::nullopt);
    EXPECT_FALSE(manager.canPlaceWindows());
}

TEST(QtWindowManager, PositionRoundTrips) {
    Fixture f;
    f.manager.setPosition(QPointF(120, 80));
    EXPECT_EQ(f.manager.getPosition(), QPointF(120, 80));
}

TEST(QtWindowManager, WindowShownBeforeTheAppPreparedItIsHiddenAgain) {
    Fixture f;
    f.window.show();
    f.manager.onWindowOrdered(&f.window);
    EXPECT_TRUE(processEventsUntil([&] { return !f.window.isVisible(); }));

    f.manager.waitUntilReadyToShow({.size = QSizeF(400, 600), .center = false, .minimumSize = {}});
    f.window.show();
    f.manager.onWindowOrdered(&f.window);
    // Waiting for a condition cannot prove that nothing happens. Draining the queue gives a
    // pending hide the chance to run before the window is checked.
    velqor::testing::drainEvents();
    EXPECT_TRUE(f.window.isVisible());
}

TEST(QtWindowManager, DestroyClosesTheWindowAndEndsTheApplication) {
    Fixture f;
    f.manager.show();
    // Close prevention is on to show that destroy() overrides it, unlike a plain close of the
    // window.
    f.manager.setPreventClose(true);
    f.manager.destroy();
    EXPECT_FALSE(f.window.isVisible());
    EXPECT_EQ(f.quits, 1);
}

TEST(QtWindowManager, TheDockBadgeIsOnlyKeptWithoutADock) {
    Fixture f;
    EXPECT_EQ(f.manager.badgeLabel(), QString());
    f.manager.setBadgeLabel(QStringLiteral("-ms"));
    f.manager.setBadgeLabel(QStringLiteral("120ms"));
    EXPECT_EQ(f.manager.badgeLabel(), "120ms");
    EXPECT_FALSE(f.window.isVisible());
}
