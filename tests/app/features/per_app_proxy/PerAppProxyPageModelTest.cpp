/*
 * Drives a PerAppProxyPageModel against the fixture's container and reads back what the page would
 * show. Each test attaches a page, changes preferences or calls the page's own actions, and checks
 * the mode, texts, buttons, stored rows and tick states that result. Preference changes reach the
 * page through the container, while selectModeAsync goes through the page and may also clear marks
 * or ask to leave. The application lister is set to fail at the start, so a test that needs a
 * loaded list has to clear that failure first.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "PerAppProxyFixture.h"
#include "features/per_app_proxy/data/PerAppProxyPreferences.h"
#include "features/per_app_proxy/widget/PerAppProxyPageModel.h"
#include "features/settings/data/ConfigOptions.h"
#include "support/EventLoop.h"

using namespace velqor;
using velqor::testing::processEventsUntil;
using velqor::testing::runTask;

namespace {

class PerAppProxyPageModelTest : public velqor::testing::PerAppProxyFixture {
  protected:
    // Writes the preference directly and waits for the write, going round selectModeAsync, so the
    // page sees a change made elsewhere.
    void setMode(PerAppProxyMode mode) {
        runTask(container.notifier(PerAppProxyPreferences::perAppProxyMode).update(mode));
    }

    // The lister of this platform: it cannot list anything.
    void SetUp() override {
        PerAppProxyFixture::SetUp();
        lister->failure = QStringLiteral("installed applications cannot be listed");
    }
};

TEST_F(PerAppProxyPageModelTest, OffShowsAnEmptyListAndTheListModesKeepLoading) {
    PerAppProxyPageModel page;
    page.attach(container);
    ASSERT_TRUE(processEventsUntil([&] { return !page.listLoading(); }));
    EXPECT_TRUE(page.list()->isEmpty());
    EXPECT_EQ(page.modeTitle(), "");
    EXPECT_EQ(page.modeMessage(), "Proxy all apps");

    setMode(PerAppProxyMode::include);
    EXPECT_EQ(page.mode(), 1);
    EXPECT_EQ(page.modeTitle(), "Proxy");
    EXPECT_EQ(page.modeMessage(), "Proxy only selected apps");
    // Gives the failed listing time to reach the page. The page must still report loading
    // afterwards, because it does not show the failure as an empty list.
    velqor::testing::drainEvents();
    EXPECT_TRUE(page.listLoading());

    setMode(PerAppProxyMode::exclude);
    EXPECT_EQ(page.modeTitle(), "Bypass");
    EXPECT_EQ(page.modeMessage(), "Do not proxy selected apps");
    EXPECT_EQ(page.modeMessages(), (QStringList{"Proxy all apps", "Proxy only selected apps",
                                                "Do not proxy selected apps"}));
    EXPECT_TRUE(page.listLoading());
}

TEST_F(PerAppProxyPageModelTest, ChoosingAModeLeavesOnlyForOff) {
    PerAppProxyPageModel page;
    page.attach(container);
    QSignalSpy leaves(&page, &PerAppProxyPageModel::leaveRequested);

    setMode(PerAppProxyMode::include);
    // Include is already the stored mode here, so this checks that choosing a list mode, even
    // again, sends no leave request.
    runTask(page.selectModeAsync(PerAppProxyMode::include));
    EXPECT_EQ(leaves.count(), 0);
    EXPECT_EQ(container.read(PerAppProxyPreferences::perAppProxyMode), PerAppProxyMode::include);

    runTask(page.selectModeAsync(PerAppProxyMode::off));
    EXPECT_EQ(leaves.count(), 1);
    EXPECT_EQ(container.read(PerAppProxyPreferences::perAppProxyMode), PerAppProxyMode::off);
    EXPECT_EQ(platform.plain->values.value("per_app_proxy_mode"),
              platform::PreferenceValue(QStringLiteral("off")));
}

TEST_F(PerAppProxyPageModelTest, LeavingAListWithARecordedSelectionClearsItsAutomaticMarks) {
    setMode(PerAppProxyMode::include);
    runTask(container.notifier(PerAppProxyPreferences::autoAppsSelectionRegion).update(Region::ir));
    seed(AppProxyMode::include, {{"a", 4}, {"b", 5}});
    PerAppProxyPageModel page;
    page.attach(container);
    EXPECT_TRUE(page.autoSelectionOn());

    runTask(page.selectModeAsync(PerAppProxyMode::exclude));
    // Clearing the automatic marks takes 4 off each row: "a" goes from 4 to nothing and its row
    // disappears, while "b" goes from 5 to 1 and keeps the user's own mark.
    EXPECT_EQ(rows(AppProxyMode::include), (std::map<QString, qint64>{{"b", 1}}));
    EXPECT_EQ(container.read(PerAppProxyPreferences::autoAppsSelectionRegion), std::nullopt);
    EXPECT_FALSE(page.autoSelectionOn());
    EXPECT_EQ(page.mode(), 2);
}

TEST_F(PerAppProxyPageModelTest, FloatingButtonFollowsRegionAndScrolling) {
    PerAppProxyPageModel page;
    page.attach(container);
    EXPECT_EQ(page.floatingButton(), 0);  // region "other", at the top

    // A region other than the default brings up button 2 at the top of the list. Scrolling to 301
    // replaces it with button 1, and going back to 120 restores it.
    runTask(container.notifier(ConfigOptions::region).update(Region::ir));
    EXPECT_EQ(page.floatingButton(), 2);
    EXPECT_FALSE(page.autoSelectionOn());

    page.scrolled(301);
    EXPECT_EQ(page.floatingButton(), 1);
    page.scrolled(120);
    EXPECT_EQ(page.floatingButton(), 2);
    page.scrolled(900);
    // The page was at 900, where the scroll-to-top button would show, so a false answer below can
    // come only from the reset by the new query.
    page.setQuery(QStringLiteral("mail"));  // a recomputed list starts at its top
    EXPECT_FALSE(page.showScrollToTop());
}

TEST_F(PerAppProxyPageModelTest, SearchAndTickStates) {
    PerAppProxyPageModel page;
    page.attach(container);
    page.setSearching(true);
    page.setQuery(QStringLiteral("  "));
    ASSERT_TRUE(processEventsUntil([&] { return !page.listLoading(); }));
    // Closing the search has to drop the query as well as the flag, or the list would stay
    // filtered with no field to show why.
    page.closeSearch();
    EXPECT_FALSE(page.searching());
    EXPECT_EQ(page.query(), "");

    // Tick states come from the member's map (here the include list's).
    lister->failure.clear();
    lister->names = {"t4", "t5", "t6"};
    seed(AppProxyMode::include, {{"t4", 4}, {"t5", 5}, {"t6", 6}});
    // The mode is switched last, once the lister works and the rows are stored, so the include
    // list does not start from the failure.
    setMode(PerAppProxyMode::include);
    // Waits for "t5" because its state is 1. State 0 is also the answer for an unknown name, so
    // waiting for "t6" could pass before the list has loaded.
    ASSERT_TRUE(processEventsUntil([&] { return page.tickState("t5") == 1; }));
    EXPECT_EQ(page.tickState("t4"), 2);
    EXPECT_EQ(page.tickState("t6"), 0);
    // Both "t6" and a name without a row have tick state 0, and forceDeselected is what tells the
    // two apart.
    EXPECT_TRUE(page.forceDeselected("t6"));
    EXPECT_EQ(page.tickState("absent"), 0);
    EXPECT_FALSE(page.forceDeselected("t5"));
}

}  // namespace
