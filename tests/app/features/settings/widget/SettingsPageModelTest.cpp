/*
 * Drives the settings page model over a real provider container and checks its section list, its
 * reset and its message bar. The reset tests first store an option away from its default, so a
 * reset shows in the value read back from the container. Time moves only when a test advances the
 * scheduler.
 */
#include <gtest/gtest.h>

#include "app/features/settings/widget/SettingsPagesFixture.h"
#include "features/settings/widget/SettingsPageModel.h"
#include "support/EventLoop.h"

namespace velqor::testing {
namespace {

using SettingsPageModelTest = SettingsPagesFixture;

TEST_F(SettingsPageModelTest, ListsTheThreeSectionsInOrder) {
    auto page = this->page<SettingsPageModel>();
    const auto sections = page->sections();
    ASSERT_EQ(sections.size(), 3);
    const QStringList titles{sections[0].toMap()["title"].toString(),
                             sections[1].toMap()["title"].toString(),
                             sections[2].toMap()["title"].toString()};
    EXPECT_EQ(titles, (QStringList{"General", "Routing", "VPN / Proxy"}));
    EXPECT_EQ(sections[0].toMap()["location"].toString(), "/settings/general");
    EXPECT_EQ(sections[1].toMap()["location"].toString(), "/settings/route-options");
    EXPECT_EQ(sections[2].toMap()["location"].toString(), "/settings/inbound-options");
}

TEST_F(SettingsPageModelTest, TwoResetsLeaveOneMessageBarThatHidesAfterFourSeconds) {
    runTask(holders->notifier(ConfigOptions::mixedPort).update(1080));
    auto page = this->page<SettingsPageModel>();
    // Both resets start before either is awaited, so the second press comes without waiting for
    // the first to finish.
    auto first = SharedTask<void>(page->resetAsync());
    auto second = SharedTask<void>(page->resetAsync());
    runTask(first);
    runTask(second);

    EXPECT_EQ(value(ConfigOptions::mixedPort), 12334);
    EXPECT_EQ(page->messagesShown(), 2) << "each press shows its own bar";
    EXPECT_TRUE(page->messageVisible()) << "the second bar replaced the first";
    EXPECT_EQ(page->messageText(), "Settings reset to defaults");

    // The scheduler has not been advanced before this, so 3999 ms leaves the bar up and 1 ms more
    // lands exactly on 4000.
    scheduler.advance(std::chrono::milliseconds(3999));
    EXPECT_TRUE(page->messageVisible());
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(page->messageVisible());
}

TEST_F(SettingsPageModelTest, AResetThatOutlivesItsPageStillResetsAndShowsNothing) {
    runTask(holders->notifier(ConfigOptions::blockAds).update(false));
    auto page = this->page<SettingsPageModel>();
    auto reset = SharedTask<void>(page->resetAsync());
    // Destroys the model while the test still holds its task, so whatever is left of the reset has
    // to manage without the page.
    page.reset();
    runTask(reset);
    EXPECT_TRUE(value(ConfigOptions::blockAds));
}

}  // namespace
}  // namespace velqor::testing
