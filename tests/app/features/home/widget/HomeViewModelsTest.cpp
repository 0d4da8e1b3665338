/*
 * Checks the models behind the home page: the active proxy footer with its delay, the reveal
 * switch for IP addresses, and the page's usage card, mode toggle and notice. Two replaced holders
 * gain a show() method, through which tests push a proxy or a notice straight into the container.
 * Models are attached to that container and read back through their getters. Profile and status
 * changes need settle() before they are read, while runTask() finishes a preference change before
 * the next line.
 */
#include <gtest/gtest.h>

#include "app/features/connection/notifier/ConnectionTestFixture.h"
#include "core/app_info/BuildAddresses.h"
#include "features/account/notifier/NoticeProvider.h"
#include "features/home/widget/HomePageModel.h"
#include "features/proxy/notifier/ActiveProxyNotifierProvider.h"
#include "features/proxy/notifier/ShowIpProvider.h"
#include "features/proxy/widget/ActiveProxyFooterModel.h"
#include "support/FakeClipboard.h"
#include "support/FakeUrlLauncher.h"
#include "support/ProfileValues.h"

namespace velqor::testing {
namespace {

class ShownActiveProxy : public ActiveProxyNotifier {
  public:
    void show(int delay, const std::string& ip) {
        tvcore::OutboundInfo outbound;
        outbound.set_urltestdelay(delay);
        outbound.mutable_ipinfo()->set_ip(ip);
        outbound.mutable_ipinfo()->set_org("Hetzner Online GmbH");
        setData(outbound);
    }

  protected:
    // The first value is an address with delay 0, so the footer has an IP to show before a test
    // pushes anything.
    void performBuild() override { show(0, "203.0.113.9"); }
};

class NoticeOf : public NoticeNotifier {
  public:
    void show(AppNotice notice) { setState(std::move(notice)); }
};

class HomeViewModelsTest : public ConnectionTestFixture {
  protected:
    void SetUp() override {
        // The fakes are published before the new container is built, so whatever it creates finds
        // them in the registry.
        platform.registry.publish<platform::Clipboard>(clipboard);
        platform.registry.publish<platform::UrlLauncher>(launcher);
        auto all = overrides();
        all.push_back(activeProxyNotifierProvider.overrideWith(
            [] { return std::make_unique<ShownActiveProxy>(); }));
        all.push_back(noticeProvider.overrideWith([] { return std::make_unique<NoticeOf>(); }));
        // Replaces the base container before the base SetUp, which loads preferences and watches
        // toasts on the current one.
        holders = std::make_unique<ProviderContainer>(std::move(all),
                                                      std::vector<ProviderObserver*>{}, &scheduler);
        ConnectionTestFixture::SetUp();
    }
    void settle() {
        processEventsUntil([] { return false; }, 20);
    }
    ShownActiveProxy& proxy() {
        return static_cast<ShownActiveProxy&>(holders->notifier(activeProxyNotifierProvider));
    }

    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
};

TEST_F(HomeViewModelsTest, FooterShowsOnlyWhileConnectedOutsideReviewMode) {
    ActiveProxyFooterModel footer;
    footer.attach(*holders);
    settle();
    // No status has been reported yet, so the card must stay hidden although the proxy already has
    // an address.
    EXPECT_FALSE(footer.cardVisible());
    connectedWith(profile("p1"));
    settle();
    EXPECT_TRUE(footer.cardVisible());
    EXPECT_EQ(footer.ip(), "203.0.113.9");
    EXPECT_EQ(footer.organisation(), "Hetzner Online GmbH");

    runTask(holders->notifier(ConfigOptions::serverIosReviewMode).update(true));
    // The connection is still up here; review mode alone hides the card, at once and without
    // settle().
    EXPECT_FALSE(footer.cardVisible());
    runTask(holders->notifier(ConfigOptions::serverIosReviewMode).update(false));

    // The badge in the proxy modes, the arrow in tunnel mode.
    setMode(ServiceMode::proxy);
    EXPECT_TRUE(footer.showPortBadge());
    setMode(ServiceMode::tun);
    EXPECT_FALSE(footer.showPortBadge());
}

TEST_F(HomeViewModelsTest, PortBadgeCopiesTheLocalAddress) {
    QStringList toasts;
    QObject::connect(holders->read(inAppNotificationControllerProvider).get(),
                     &InAppNotificationController::toastRequested,
                     [&](const Toast& toast) { toasts << toast.message; });
    // The port is stored before the copy, so the copied address must carry 12334 and not a
    // default.
    runTask(holders->notifier(ConfigOptions::mixedPort).update(12334));
    ActiveProxyFooterModel footer;
    footer.attach(*holders);
    footer.copyProxyAddress();
    EXPECT_EQ(clipboard->content, QStringLiteral("127.0.0.1:12334"));
    // value(0) gives an empty string when no toast came, so the check fails cleanly where an index
    // would be out of range.
    EXPECT_EQ(toasts.value(0), "Proxy address copied · 127.0.0.1:12334");
}

TEST_F(HomeViewModelsTest, IpCheckAddressFallsBackToTheBuildSetting) {
    ActiveProxyFooterModel footer;
    footer.attach(*holders);
    // A usable address is returned unchanged. An empty one, another scheme, localhost or a
    // semicolon in the path makes the model return the build's own page.
    const std::vector<std::pair<QString, bool>> rows{
        {"https://check.example.com/ip", true},
        {"http://check.example.com", true},
        {"", false},
        {"ftp://check.example.com", false},
        {"https://localhost/ip", false},
        {"https://a.example.com/;x", false},
    };
    for (const auto& [address, usable] : rows) {
        runTask(holders->notifier(ConfigOptions::serverIpCheckUrl).update(address));
        EXPECT_EQ(footer.ipCheckUrl(), usable ? address : BuildAddresses::ipInfoPage())
            << address.toStdString();
    }
    // The stored address is still that of the last row, which is unusable, so the build's page is
    // the one opened. Keep an unusable row last.
    footer.openIpCheck();
    // Stops the test here if nothing was launched, since the next line reads the first entry.
    ASSERT_EQ(launcher->launched.size(), 1);
    EXPECT_EQ(launcher->launched[0].toString(), BuildAddresses::ipInfoPage());
}

TEST_F(HomeViewModelsTest, DelayIndicatorFollowsTheActiveProxy) {
    ActiveProxyFooterModel indicator;
    indicator.attach(*holders);
    settle();
    // No connection was reported in this test: the delay depends on the active proxy alone.
    EXPECT_TRUE(indicator.delayVisible());
    EXPECT_EQ(indicator.delayKind(), 0);
    EXPECT_EQ(indicator.delayLabel(), "Delay: testing...");
    // 65000 is the last delay shown as a number; 65001 reads "Timeout" and changes the kind to 1.
    // Delay 0 means the test is still running.
    proxy().show(65000, "");
    EXPECT_EQ(indicator.delayText(), "65000 ms");
    proxy().show(65001, "");
    EXPECT_EQ(indicator.delayKind(), 1);
    EXPECT_EQ(indicator.delayText(), "Timeout");
}

TEST_F(HomeViewModelsTest, RevealedAddressesStayRevealedFor20SecondsWithoutWatchers) {
    {
        // The braces end the subscription, which leaves the provider without a watcher.
        auto watching = holders->subscribe(showIpProvider);
        EXPECT_FALSE(holders->read(showIpProvider));
        holders->notifier(showIpProvider).toggle();
        EXPECT_TRUE(holders->read(showIpProvider));
    }
    // Lets the container handle the lost watcher before the fake time moves.
    settle();
    // 19 seconds is inside the 20 second limit, so the next watcher still finds the addresses
    // revealed.
    scheduler.advance(std::chrono::seconds(19));
    {
        auto again = holders->subscribe(showIpProvider);
        EXPECT_TRUE(holders->read(showIpProvider));
    }
    settle();
    // Counted from the end of the second watch, 20001 ms is just past the limit, so the switch is
    // back to hidden.
    scheduler.advance(std::chrono::milliseconds(20001));
    settle();
    auto later = holders->subscribe(showIpProvider);
    EXPECT_FALSE(holders->read(showIpProvider));
}

TEST_F(HomeViewModelsTest, HomePageUsageCardModeAndNotice) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    HomePageModel page;
    // The page gets a fixed clock, so the days left do not depend on the day of the run.
    page.attach(*holders, [now] { return now; });
    profiles->add(std::nullopt);
    settle();
    EXPECT_FALSE(page.hasUsageCard());

    // A third of 1610612736 bytes is 536870912, or 0.50 of 1.50 GB, and an expiry 36 hours ahead
    // truncates to 1 day.
    const ProfileEntity sub = testing::remoteProfile(
        QStringLiteral("s"), QStringLiteral("My plan"),
        SubscriptionInfo{0, 1610612736 / 3, 1610612736, now.addSecs(36 * 3600)});
    profiles->add(sub);
    settle();
    EXPECT_TRUE(page.hasUsageCard());
    EXPECT_EQ(page.daysLeft(), "1 days left");
    EXPECT_EQ(page.trafficText(), "0.50 / 1.50 GB used");
    EXPECT_TRUE(page.showProgress());

    EXPECT_EQ(page.vpnMode(), 0);
    page.selectVpnMode(1);
    // Selecting a mode finishes later, so the test waits for the model to report index 1 before it
    // reads the stored option, which is then smart.
    ASSERT_TRUE(processEventsUntil([&] { return page.vpnMode() == 1; }));
    EXPECT_EQ(holders->read(ConfigOptions::vpnMode), VpnMode::smart);

    EXPECT_FALSE(page.hasNotice());
    auto& notices = static_cast<NoticeOf&>(holders->notifier(noticeProvider));
    notices.show({"n1", "Maintenance tonight", "", "critical", ""});
    EXPECT_TRUE(page.hasNotice());
    EXPECT_EQ(page.noticeText(), "Maintenance tonight");
    // The value is in alpha, red, green, blue order, so FF makes the colour opaque.
    EXPECT_EQ(page.noticeColor(), QColor::fromRgba(0xFF1E3A5F));
    EXPECT_EQ(page.noticeUrl(), "");
    page.dismissNotice();
    EXPECT_FALSE(page.hasNotice());
    // An equal notice gives the same content hash, so the expected entry can be built without
    // asking the page.
    const QStringList remembered{
        AppNotice{"n1", "Maintenance tonight", "", "critical", ""}.contentHash()};
    // The notice disappears at once but its hash is stored later, hence the wait. The whole list
    // is compared, so an extra entry fails too.
    EXPECT_TRUE(processEventsUntil([&] {
        return platform.plain->values.value(QStringLiteral("dismissed_notice_hashes")) ==
               platform::PreferenceValue(remembered);
    }));
}

}  // namespace
}  // namespace velqor::testing
