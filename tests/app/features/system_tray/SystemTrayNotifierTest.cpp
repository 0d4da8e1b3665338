/*
 * Tests the tray notifier with a real connection holder, a scripted active outbound and fakes for
 * the tray, the window and the desktop. Connection status, measured delay, service mode and
 * translations all feed one build, which sets the icon, the tooltip and the menu in turn. Tests
 * change one input, wait until the total number of builds has gone up, and then read what the
 * fakes recorded. In the other direction, clicks and menu choices go through the tray listener or
 * straight to the notifier, and show up in the window, the stored mode and the repository's calls.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QImage>

#include "app/features/connection/notifier/ConnectionTestFixture.h"
#include "core/localization/TranslationsProvider.h"
#include "core/utils/EnumNames.h"
#include "features/proxy/notifier/ActiveProxyNotifierProvider.h"
#include "features/system_tray/notifier/SystemTrayNotifierProvider.h"
#include "features/window/notifier/WindowNotifierProvider.h"
#include "support/FakeDisplayGeometry.h"
#include "support/FakeSystemAppearance.h"
#include "support/FakeTrayManager.h"
#include "support/FakeWindowManager.h"

namespace velqor::testing {
namespace {

const QString kTrayLogger = QStringLiteral("SystemTrayNotifier");

// The active outbound as the test sets it.
class ScriptedActiveProxy : public ActiveProxyNotifier {
  public:
    // Publishes a new outbound each time, which is what makes the tray rebuild.
    void setDelay(int delay) {
        tvcore::OutboundInfo outbound;
        outbound.set_urltestdelay(delay);
        setData(outbound);
    }
    void fail(const QString& text) { setError(AnyError::of(ErrorKind::failure, text)); }

  protected:
    // Starts with data and not in a loading state. A delay of 0 counts as not measured, so the
    // badge reads "-ms" until a test sets another value.
    void performBuild() override { setDelay(0); }
};

// The tray over the real connection holder (fake repository and helper),
// a scripted active outbound, and fake tray, window and desktop appearance.
class SystemTrayNotifierTest : public ConnectionTestFixture {
  protected:
    void SetUp() override {
        platform.registry.publish<platform::TrayManager>(tray);
        platform.registry.publish<platform::WindowManager>(window);
        platform.registry.publish<platform::DisplayGeometry>(displays);
        platform.registry.publish<platform::SystemAppearance>(appearance);
        // The container has to carry the scripted outbound from the start, so it is made before
        // the base SetUp runs.
        holders = std::make_unique<ProviderContainer>(trayOverrides(),
                                                      std::vector<ProviderObserver*>{}, &scheduler);
        ConnectionTestFixture::SetUp();
    }

    std::vector<Override> trayOverrides() {
        auto all = overrides();
        all.push_back(activeProxyNotifierProvider.overrideWith(
            [] { return std::make_unique<ScriptedActiveProxy>(); }));
        return all;
    }

    // Starts the tray once the connection has a status.
    void startTray(ConnectionStatus status = ConnectionStatus::disconnected()) {
        // The status is reported before the tray is subscribed, so the first build already sees it
        // and tests can count on from one build.
        connection();
        repository->report(status);
        runTask(holders->future(windowNotifierProvider));
        // The subscription is kept for the whole test, so that later input changes reach the tray.
        trayKeep = holders->subscribe(systemTrayNotifierProvider);
        ASSERT_TRUE(runTask(holders->future(systemTrayNotifierProvider)));
    }
    ScriptedActiveProxy& proxy() {
        // The cast holds because trayOverrides() makes this provider build a ScriptedActiveProxy.
        return static_cast<ScriptedActiveProxy&>(holders->notifier(activeProxyNotifierProvider));
    }
    SystemTrayNotifier& trayHolder() { return holders->notifier(systemTrayNotifierProvider); }
    // The menu is set last, after the icon and the tooltip, so each "menu" entry stands for one
    // build that got through all of them.
    int builds() const { return static_cast<int>(tray->calls.count(QStringLiteral("menu"))); }
    // Waits until the tray has been set `count` times in all.
    bool settledAt(int count) {
        // The count alone is not enough, since the menu is recorded while the build is still
        // running. Counts are totals: after the first build a test waits for 2, then 3, and so on.
        return processEventsUntil([&] {
            return builds() >= count && !holders->read(systemTrayNotifierProvider).isLoading();
        });
    }

    std::shared_ptr<FakeTrayManager> tray = std::make_shared<FakeTrayManager>();
    std::shared_ptr<FakeWindowManager> window = std::make_shared<FakeWindowManager>();
    std::shared_ptr<FakeDisplayGeometry> displays = std::make_shared<FakeDisplayGeometry>();
    std::shared_ptr<FakeSystemAppearance> appearance = std::make_shared<FakeSystemAppearance>();
    Subscription trayKeep;
};

TEST_F(SystemTrayNotifierTest, ShowsTheStateInIconTooltipBadgeAndMenu) {
    // Set before the tray starts, so the first icon is the dark one. Once connected, the icon is
    // the connected one although the preference still holds.
    appearance->setPrefersDark(true);
    startTray();
    EXPECT_EQ(tray->calls, QStringList({"icon :/Velqor/App/assets/images/tray_icon_dark.png",
                                        "tooltip Velqor - Tap to connect", "menu"}));
    EXPECT_EQ(window->badgeLabel, "-ms");
    EXPECT_EQ(tray->item("connection")->label, "Connect");
    EXPECT_FALSE(QImage(tray->icon).isNull()) << "the image is among the resources";

    // Connected with a delay of 0 is shown as still connecting, and the menu entry is disabled to
    // match.
    repository->report(ConnectionStatus::connected());
    ASSERT_TRUE(settledAt(2));
    EXPECT_EQ(tray->toolTip, "Velqor - Connecting...") << "no delay measured yet";
    EXPECT_TRUE(tray->item("connection")->disabled);

    // The delay completes the connected state: 64999 appears in both the tooltip and the badge,
    // and the menu entry now offers to disconnect.
    proxy().setDelay(64999);
    ASSERT_TRUE(settledAt(3));
    EXPECT_EQ(tray->icon, ":/Velqor/App/assets/images/tray_icon_connected.png");
    EXPECT_EQ(tray->toolTip, "Velqor - Connected : 64999ms");
    EXPECT_EQ(window->badgeLabel, "64999ms");
    EXPECT_EQ(tray->item("connection")->label, "Disconnect");
    // The service mode submenu's icon comes from the resources as well.
    const auto serviceMode = std::find_if(tray->menu.begin(), tray->menu.end(), [](const auto& e) {
        return e.type == platform::TrayMenuItem::Type::submenu;
    });
    ASSERT_NE(serviceMode, tray->menu.end());
    EXPECT_EQ(serviceMode->iconPath, ":/Velqor/App/assets/images/tray_icon.ico");
    EXPECT_FALSE(QImage(serviceMode->iconPath).isNull());
    for (const auto& image : {"tray_icon.png", "tray_icon_disconnected.png",
                              "tray_icon_connected.png", "tray_icon.ico"}) {
        // Covers images this test's states do not select. QImage is null when a resource is
        // missing or cannot be decoded.
        EXPECT_FALSE(QImage(SystemTrayNotifier::assetPath(QStringLiteral("assets/images/") +
                                                          QString::fromLatin1(image)))
                         .isNull())
            << image;
    }
}

TEST_F(SystemTrayNotifierTest, EachInputChangeRebuildsOnceAndTheListenerIsRegisteredOnce) {
    startTray();
    ASSERT_EQ(builds(), 1);

    // The totals run 1 for the start, 2 for the delay, 3 for the status, 4 for the mode and 5 for
    // the strings. Waiting after each change keeps two of them from sharing a build.
    proxy().setDelay(120);
    ASSERT_TRUE(settledAt(2));
    repository->report(ConnectionStatus::connecting());
    ASSERT_TRUE(settledAt(3));
    setMode(ServiceMode::tun);
    ASSERT_TRUE(settledAt(4));
    EXPECT_TRUE(tray->item("tun")->checked);
    EXPECT_FALSE(tray->item("proxy")->checked);
    // A new string tree (as after a change of language).
    holders->invalidate(translationsProvider);
    ASSERT_TRUE(settledAt(5));

    // Leaves 50 ms for a surplus build to show up before the final count.
    processEventsUntil([] { return false; }, 50);
    EXPECT_EQ(builds(), 5) << "one build for each change, none more";
    EXPECT_EQ(tray->addListenerCalls, 1);
    EXPECT_EQ(tray->listeners.size(), 1u);
}

TEST_F(SystemTrayNotifierTest, AFailingActiveOutboundCountsAsNoDelayAndIsLogged) {
    startTray(ConnectionStatus::connected());
    proxy().setDelay(300);
    ASSERT_TRUE(settledAt(2));
    EXPECT_EQ(tray->toolTip, "Velqor - Connected : 300ms");

    // The error replaces the 300 ms, and the tray falls back to what it shows for a delay of 0
    // while connected.
    proxy().fail(QStringLiteral("service not running"));
    ASSERT_TRUE(settledAt(3));
    EXPECT_EQ(tray->toolTip, "Velqor - Connecting...");
    EXPECT_EQ(window->badgeLabel, "-ms");
    EXPECT_TRUE(lines(kTrayLogger, LoggerLevel::warning).contains("error getting active proxy"));

    // The outbound is still in error here, so this build shows that the failure does not spread to
    // the tray's own value.
    repository->report(ConnectionStatus::disconnected());
    ASSERT_TRUE(settledAt(4));
    EXPECT_EQ(tray->toolTip, "Velqor - Tap to connect") << "the connection state still shows";
    EXPECT_TRUE(holders->read(systemTrayNotifierProvider).hasValue());
}

TEST_F(SystemTrayNotifierTest, MenuChoicesStoreTheModeDisconnectAndQuit) {
    // Proxy is stored before the tray starts, so choosing it below changes nothing and only the
    // write count can show that it was stored.
    setMode(ServiceMode::proxy);
    connectedWith(profile("a"));
    startTray(ConnectionStatus::connected());

    // The current mode chosen again is stored again.
    const int writes = platform.plain->writes;
    runTask(trayHolder().handleMenuItem(QStringLiteral("proxy")));
    EXPECT_EQ(platform.plain->writes, writes + 1);
    EXPECT_EQ(holders->read(ConfigOptions::serviceMode), ServiceMode::proxy);
    EXPECT_TRUE(lines(kTrayLogger, LoggerLevel::debug).contains("switching service mode: [proxy]"));

    // Connected: disconnects at once, without asking.
    runTask(trayHolder().handleMenuItem(QStringLiteral("connection")));
    EXPECT_EQ(repository->calls, QStringList{"disconnect"});
    EXPECT_EQ(state().value(), ConnectionStatus::disconnected());
    EXPECT_TRUE(dialogs().alerts.empty());

    // The choice above has disconnected, so a connection is reported again to give the quit
    // sequence something to abort. The call list then grows from one entry to two.
    repository->report(ConnectionStatus::connected());
    runTask(trayHolder().handleMenuItem(QStringLiteral("quit")));
    EXPECT_EQ(repository->calls, QStringList({"disconnect", "disconnect"}))
        << "the quit sequence aborts the connection";
    EXPECT_TRUE(helper->calls.contains("shutdown"));
    EXPECT_EQ(tray->destroyCalls, 1);
    EXPECT_TRUE(window->destroyed);
    // The disconnect during quitting is a status change too, but no tray call may follow the
    // destroy.
    EXPECT_EQ(tray->calls.last(), "destroy");
}

TEST_F(SystemTrayNotifierTest, ClicksShowOrHideTheWindowAndOpenTheMenu) {
    startTray();
    ASSERT_TRUE(window->isVisible());
    // The same click hides a visible window and shows a hidden one. Both happen through the event
    // loop and are waited for, while the menu on a right click opens within the event itself.
    tray->emitEvent([](platform::TrayListener* l) { l->onTrayIconMouseDown(); });
    ASSERT_TRUE(processEventsUntil([&] { return !window->isVisible(); }));
    EXPECT_TRUE(window->skipTaskbar);
    tray->emitEvent([](platform::TrayListener* l) { l->onTrayIconMouseDown(); });
    ASSERT_TRUE(processEventsUntil([&] { return window->isVisible(); }));
    EXPECT_TRUE(window->focused);

    tray->emitEvent([](platform::TrayListener* l) { l->onTrayIconRightMouseDown(); });
    EXPECT_EQ(tray->calls.last(), "popUp");

    for (const auto mode : {ServiceMode::systemProxy, ServiceMode::tun, ServiceMode::proxy}) {
        // Taken as a copy because choosing a mode rebuilds the menu, which could leave a reference
        // to the old entry dangling.
        const auto item = *tray->item(enumName(mode));
        tray->emitEvent([&item](platform::TrayListener* l) { l->onTrayMenuItemClick(item); });
        ASSERT_TRUE(processEventsUntil([&] {
            return holders->read(ConfigOptions::serviceMode) == mode;
        })) << enumName(mode).toStdString();
    }
    // The loop ended on proxy, so an unknown key must leave exactly that mode stored.
    runTask(trayHolder().handleMenuItem(QStringLiteral("nonsense")));
    EXPECT_EQ(holders->read(ConfigOptions::serviceMode), ServiceMode::proxy);
}

TEST_F(SystemTrayNotifierTest, AFailingTraySetterFailsTheBuildAndTheNextChangeTriesAgain) {
    // Set before the first build. startTray() cannot be used here, since it asserts that this
    // build succeeds.
    tray->failure = QStringLiteral("no tray host");
    connection();
    repository->report(ConnectionStatus::disconnected());
    trayKeep = holders->subscribe(systemTrayNotifierProvider);
    ASSERT_TRUE(
        processEventsUntil([&] { return holders->read(systemTrayNotifierProvider).hasError(); }));
    EXPECT_TRUE(tray->menu.empty());

    tray->failure.reset();
    // Any input change would do to start a new build. The tooltip does not show the 10 ms because
    // the status is still disconnected.
    proxy().setDelay(10);
    ASSERT_TRUE(processEventsUntil([&] {
        const auto value = holders->read(systemTrayNotifierProvider);
        return value.isData() && value.value() == true;
    }));
    EXPECT_EQ(tray->toolTip, "Velqor - Tap to connect");
}

TEST_F(SystemTrayNotifierTest, WithoutATrayNothingIsMadeAndThatIsLoggedOnce) {
    tray->available = false;
    trayKeep = holders->subscribe(systemTrayNotifierProvider);
    // A missing tray is a normal result: the build completes with false and not with an error.
    EXPECT_FALSE(runTask(holders->future(systemTrayNotifierProvider)));
    // The mode and status changes would each rebuild a tray that exists. Here they must cause
    // neither a tray call nor a second log line.
    setMode(ServiceMode::tun);
    connection();
    repository->report(ConnectionStatus::connected());
    processEventsUntil([] { return false; }, 20);
    EXPECT_TRUE(tray->calls.isEmpty());
    EXPECT_EQ(tray->addListenerCalls, 0);
    EXPECT_EQ(lines(kTrayLogger).size(), 1);
    // value(0) gives an empty string when nothing was logged, so the check fails cleanly instead
    // of reading past the end of the list.
    EXPECT_TRUE(lines(kTrayLogger, LoggerLevel::info).value(0).startsWith("no system tray"));
}

}  // namespace
}  // namespace velqor::testing
