/*
 * Checks the feature dialogs (proxy info, WARP license, sorting, new version, missing profile,
 * close action) by calling the notifier and then acting on the model that reaches the fake window.
 * Links go to a fake launcher, which records addresses instead of opening them. Launches run
 * detached from the action that asks for them, so a test must run the event loop before it reads
 * the recorded list. Opening a link leaves a dialog open, so each test also closes its dialog
 * before awaiting the task. The sort dialog differs in that its result is the order held in the
 * container, not a returned value.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/app_info/BuildAddresses.h"
#include "core/router/RootNavKey.h"
#include "core/state/Holders.h"
#include "features/common/model/OutboundInfoRows.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/common/widget/ActionsAtClosingDialogModel.h"
#include "features/common/widget/DialogPresenter.h"
#include "features/common/widget/NewVersionDialogModel.h"
#include "features/common/widget/NoActiveProfileDialogModel.h"
#include "features/common/widget/ProxyInfoDialogModel.h"
#include "features/common/widget/SortProfilesDialogModel.h"
#include "features/common/widget/WarpLicenseDialogModel.h"
#include "features/profile/notifier/ProfilesSortNotifier.h"
#include "support/EventLoop.h"
#include "support/FakeDialogPresenter.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeTimerScheduler.h"
#include "support/FakeUrlLauncher.h"
#include "support/RunTask.h"
#include "tvcore.pb.h"

namespace velqor {
namespace {

using velqor::testing::FakeDialogPresenter;

using testing::FakePlatformRegistry;
using testing::FakeTimerScheduler;
using testing::FakeUrlLauncher;
using testing::processEventsUntil;
using testing::runTask;

// Window content that keeps what it is shown; the test closes the dialogs.
class FeatureDialogsTest : public ::testing::Test {
  protected:
    // The member initializers have already run when this body starts, so both the registry and the
    // launcher exist. Publishing here puts the fake in place before a test can open a link.
    FeatureDialogsTest() { platform.registry.publish<platform::UrlLauncher>(launcher); }

    void mountWindow() { container.notifier(rootNavKeyProvider).setCurrentElement(&window); }
    DialogNotifier& dialogs() { return container.notifier(dialogNotifierProvider); }
    // Lets the detached launches run.
    QList<QUrl> launched(int count) {
        // Waits until at least `count` addresses have been recorded since the list was last
        // cleared. More than `count` also ends the wait, so callers compare the size or the whole
        // list afterwards.
        EXPECT_TRUE(processEventsUntil([&] { return launcher->launched.size() >= count; }));
        return launcher->launched;
    }

    // The order of these members matters: the container takes the platform override and the
    // clock's address, so both are declared before it and outlive it.
    FakePlatformRegistry platform;
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    FakeTimerScheduler clock;
    ProviderContainer container{{platform.override()}, {}, &clock};
    FakeDialogPresenter window;
};

TEST_F(FeatureDialogsTest, WithoutWindowContentEveryOperationAnswersAtOnceWithNothing) {
    tvcore::OutboundInfo outbound;
    EXPECT_FALSE(runTask(dialogs().showWarpLicense()));
    EXPECT_TRUE(runTask(dialogs().showProxyInfo(outbound)));
    EXPECT_TRUE(runTask(dialogs().showNoActiveProfile()));
    EXPECT_TRUE(runTask(dialogs().showSortProfiles()));
    EXPECT_TRUE(runTask(dialogs().showNewVersion("1.0.0", {})));
    // The answer is nothing rather than the `ask` passed in, so a caller can tell a missing answer
    // from a choice.
    EXPECT_EQ(runTask(dialogs().showActionAtClosing(ActionsAtClosing::ask)), std::nullopt);
    // This call gives the same answer with a window mounted, because it shows no dialog in either
    // case.
    EXPECT_TRUE(runTask(dialogs().showExperimentalFeatureNotice()));
    EXPECT_TRUE(window.shown.empty());
}

TEST_F(FeatureDialogsTest, ExperimentalFeatureNoticeLetsTheConnectGoOnWithoutADialog) {
    mountWindow();
    EXPECT_TRUE(runTask(dialogs().showExperimentalFeatureNotice()));
    EXPECT_TRUE(window.shown.empty());
}

TEST_F(FeatureDialogsTest, ProxyInfoShowsLabelledRowsAndTheLocationOpensTheMap) {
    mountWindow();
    tvcore::OutboundInfo outbound;
    // The two tags differ so that the checks can tell them apart: the display tag becomes the
    // title, and the first row is labelled as the full tag.
    outbound.set_tag("de-1 full");
    outbound.set_tagdisplay("de-1");
    // Both coordinates are exact in binary floating point, so the row text and the map address can
    // be compared without rounding trouble.
    outbound.mutable_ipinfo()->set_latitude(50.5);
    outbound.mutable_ipinfo()->set_longitude(-8.25);
    auto task = SharedTask<void>(dialogs().showProxyInfo(outbound));
    auto& model = window.shownLast<ProxyInfoDialogModel>();
    EXPECT_EQ(model.title(), "de-1");
    const auto rows = model.rowMaps();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first().toMap().value("label").toString(), "Full tag:");
    // The location row is found by its link instead of a fixed index, so other rows may come and
    // go. If no row has a link, -1 remains and the assertion after the loop stops the test before
    // openRow() gets it.
    int location = -1;
    for (int i = 0; i < rows.size(); ++i) {
        const auto row = rows[i].toMap();
        // Compares both ways: the location row must have a link, and a row with another label must
        // not.
        EXPECT_EQ(row.value("hasLink").toBool(), row.value("label") == "Location:");
        if (row.value("hasLink").toBool()) {
            location = i;
            EXPECT_EQ(row.value("value").toString(), "50.5, -8.25");
        }
    }
    ASSERT_GE(location, 0);
    model.openRow(0);  // no link: nothing opens
    model.openRow(location);
    const auto opened = launched(1);
    // Row 0 was tapped first, so an address opened from it would show up here as a second entry or
    // as the wrong first one.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], OutboundInfoRows::mapUrl(BuildAddresses::mapService(), 50.5, -8.25));
    EXPECT_FALSE(task.isReady()) << "opening the map leaves the dialog open";
    model.close();
    EXPECT_TRUE(runTask(task));
}

TEST_F(FeatureDialogsTest, WarpLicenseIsTrueOnlyWhenAgreed) {
    mountWindow();
    // Each dialog is closed and its task awaited before the next one opens, so shownLast always
    // means the dialog just requested.
    auto agreed = SharedTask<bool>(dialogs().showWarpLicense());
    window.shownLast<WarpLicenseDialogModel>().agree();
    EXPECT_TRUE(runTask(agreed));

    auto declined = SharedTask<bool>(dialogs().showWarpLicense());
    window.shownLast<WarpLicenseDialogModel>().decline();
    EXPECT_FALSE(runTask(declined));

    auto escaped = SharedTask<bool>(dialogs().showWarpLicense());
    window.shownLast<WarpLicenseDialogModel>().dismiss();  // Escape or a click outside
    EXPECT_FALSE(runTask(escaped)) << "a dismissal is a refusal, never nothing";
}

struct KeyCase {
    int key;
    bool opens;
};

TEST_F(FeatureDialogsTest, WarpLinksOpenOnSelectEnterOrTabReleasedOnTheirFocusTarget) {
    mountWindow();
    auto task = SharedTask<bool>(dialogs().showWarpLicense());
    auto& model = window.shownLast<WarpLicenseDialogModel>();
    // Qt reports Shift+Tab as Key_Backtab, a code of its own. Moving backwards off a link must
    // therefore not open it, while a plain Tab does.
    const std::vector<KeyCase> cases{{Qt::Key_Tab, true},    {Qt::Key_Return, true},
                                     {Qt::Key_Enter, true},  {Qt::Key_Select, true},
                                     {Qt::Key_Space, false}, {Qt::Key_Backtab, false},
                                     {Qt::Key_A, false}};
    // Counted from the table so that the expected number follows its rows: four keys open the
    // privacy page and the direct call below adds the terms page, which makes 4 + 1 = 5 launches.
    int opens = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(model.linkKeyReleased(WarpLicenseDialogModel::kPrivacyKey, c.key), c.opens)
            << c.key;
        opens += c.opens ? 1 : 0;
    }
    model.openLink(WarpLicenseDialogModel::kTermsKey);
    const auto opened = launched(opens + 1);
    ASSERT_EQ(opened.size(), opens + 1);
    // Addresses are recorded in the order they were requested, so the privacy page from the key
    // releases comes first and the terms page from openLink() last.
    EXPECT_EQ(opened.first(), WarpLicenseDialogModel::privacyPage(BuildAddresses::warpSite()));
    EXPECT_EQ(opened.last(), WarpLicenseDialogModel::termsPage(BuildAddresses::warpSite()));
    // The site is given without a trailing slash, and the builder adds the path with one at its
    // end. A fixed site keeps this check independent of the build's own address.
    EXPECT_EQ(WarpLicenseDialogModel::termsPage("https://warp.example").toString(),
              "https://warp.example/application/terms/");
    EXPECT_EQ(WarpLicenseDialogModel::privacyPage("https://warp.example").toString(),
              "https://warp.example/application/privacypolicy/");
    EXPECT_FALSE(task.isReady()) << "opening a page leaves the dialog open";
    model.dismiss();
    EXPECT_FALSE(runTask(task));
}

TEST_F(FeatureDialogsTest, AWarpLinkIsGreenOnlyWhileItsFocusTargetHasTheFocus) {
    mountWindow();
    auto task = SharedTask<bool>(dialogs().showWarpLicense());
    auto& model = window.shownLast<WarpLicenseDialogModel>();
    // A focused link carries the colour twice, on the outer tag and on the span inside it, as the
    // fragment checked near the end of this test shows. Halving the matches gives the number of
    // links: 2 matches are 1 green link.
    const auto greenLinks = [&] { return model.descriptionText().count("#4caf50") / 2; };
    const QString text = model.descriptionText();
    EXPECT_TRUE(text.startsWith("Cloudflare WARP is a free WireGuard VPN provider."));
    EXPECT_TRUE(text.contains("href=\"warp-terms-of-service\""));
    EXPECT_TRUE(text.contains("href=\"warp-privacy-policy\""));
    EXPECT_TRUE(text.contains(">Terms of service<"));
    // The apostrophe may arrive escaped or plain; both look the same once rendered, so either is
    // accepted.
    EXPECT_TRUE(text.contains("Cloudflare WARP&#39;s") || text.contains("Cloudflare WARP's"));
    EXPECT_EQ(greenLinks(), 0) << "no focus when the dialog opens";
    model.setLinkFocused(WarpLicenseDialogModel::kTermsKey, true);
    EXPECT_TRUE(model.termsFocused());
    EXPECT_EQ(greenLinks(), 1);
    // Reports the loss before the gain, as when focus moves from one link to the other. The count
    // stays at 1, so the old link must have lost its colour.
    model.setLinkFocused(WarpLicenseDialogModel::kTermsKey, false);
    model.setLinkFocused(WarpLicenseDialogModel::kPrivacyKey, true);
    EXPECT_EQ(greenLinks(), 1);
    EXPECT_TRUE(model.descriptionText().contains(
        "color:#4caf50\"><span style=\"color:#4caf50\">Privacy policy"));
    model.agree();
    EXPECT_TRUE(runTask(task));
}

// Builds the expected value outside the macro: a braced pair written directly in EXPECT_EQ would
// be split at its comma by the preprocessor.
ProfilesSortOrder orderOf(ProfilesSort by, SortMode mode) {
    return {by, mode};
}

// A row is a choice: the other key keeps the direction, the current key
// flips it, and either closes the dialog. The arrow flips the direction and
// leaves it open.
TEST_F(FeatureDialogsTest, SortDialogRowsChooseAndCloseTheArrowFlipsInPlace) {
    mountWindow();
    const auto holder = [&] { return container.read(profilesSortNotifierProvider); };
    const auto open = [&] {
        // The task comes first because its model exists only once the call has reached the dialog.
        // The model is returned as a plain pointer that is still read after the dialog has
        // finished.
        auto task = SharedTask<void>(dialogs().showSortProfiles());
        return std::pair<SharedTask<void>, SortProfilesDialogModel*>{
            task, &window.shownLast<SortProfilesDialogModel>()};
    };
    auto [first, model] = open();
    // The starting order, newest key first in the list and descending, which the steps below
    // change one at a time.
    EXPECT_EQ(holder(), orderOf(ProfilesSort::lastUpdate, SortMode::descending));
    EXPECT_EQ(model->sortIndex(), 0);
    EXPECT_TRUE(model->descending());
    EXPECT_EQ(model->directionName(), "descending");
    model->tapArrow();
    EXPECT_EQ(holder(), orderOf(ProfilesSort::lastUpdate, SortMode::ascending));
    EXPECT_FALSE(model->descending()) << "the dialog follows the holder";
    EXPECT_FALSE(model->isFinished()) << "the arrow leaves it open";
    // Turns the direction back to descending, so the next tap shows that choosing another key
    // keeps it: last update descending becomes name descending.
    model->tapArrow();
    model->tapRow(1);  // "Alphabetically"
    EXPECT_EQ(holder(), orderOf(ProfilesSort::name, SortMode::descending));
    EXPECT_TRUE(model->isFinished());
    EXPECT_TRUE(runTask(first));

    auto [second, again] = open();
    // The new dialog takes its marked row from the holder, which kept the choice made in the first
    // one. Tapping that row again flips descending to ascending and still closes the dialog.
    EXPECT_EQ(again->sortIndex(), 1);
    again->tapRow(1);
    EXPECT_EQ(holder(), orderOf(ProfilesSort::name, SortMode::ascending));
    EXPECT_TRUE(again->isFinished());
    EXPECT_TRUE(runTask(second));
}

TEST_F(FeatureDialogsTest, NewVersionOpensTheReleasePageAndStaysOpen) {
    mountWindow();
    RemoteVersionEntity release{
        .version = "2.1.0", .url = "https://releases.example/v2.1.0", .flavor = Environment::dev};
    auto task = SharedTask<void>(dialogs().showNewVersion("2.0.0", release));
    auto& model = window.shownLast<NewVersionDialogModel>();
    EXPECT_EQ(model.currentVersion(), "2.0.0");
    EXPECT_EQ(model.newVersion(), "2.1.0 dev");
    model.updateNow();
    // Comparing the whole list also shows that one press leads to exactly one launch.
    EXPECT_EQ(launched(1), (QList<QUrl>{QUrl("https://releases.example/v2.1.0")}));
    EXPECT_FALSE(model.isFinished()) << "Update now leaves the dialog open";
    model.later();
    EXPECT_TRUE(runTask(task));
    // The flavor is a suffix only outside production: `dev` gave "2.1.0 dev" above, while `prod`
    // leaves the bare version.
    release.flavor = Environment::prod;
    EXPECT_EQ(release.presentVersion(), "2.1.0");
}

TEST_F(FeatureDialogsTest, NewVersionOpensOnlyWebAddresses) {
    mountWindow();
    const std::pair<const char*, bool> pages[] = {
        {"http://releases.example/v2", true}, {"HTTPS://releases.example/v2", true},
        {"file:///usr/bin/env", false},       {"javascript:alert(1)", false},
        {"ftp://releases.example/v2", false}, {"velqor://import", false},
        {"https:///no-host", false},          {"", false},
    };
    for (const auto& [url, opened] : pages) {
        // Cleared in each round because launched() counts from the start of the list; an address
        // left from an earlier round would satisfy the wait at once.
        launcher->launched.clear();
        RemoteVersionEntity release{.version = "2.1.0", .url = url};
        auto task = SharedTask<void>(dialogs().showNewVersion("2.0.0", release));
        auto& model = window.shownLast<NewVersionDialogModel>();
        model.updateNow();
        if (opened) {
            EXPECT_EQ(launched(1).size(), 1) << url;
        } else {
            // There is no launch to wait for here, so pending events are run once. That gives a
            // detached launch the chance to show up before the list is checked.
            QCoreApplication::processEvents();
            EXPECT_TRUE(launcher->launched.isEmpty()) << url;
        }
        EXPECT_FALSE(model.isFinished()) << url;
        // A refused address leaves the dialog open just like an opened one, so both cases need
        // this before the task can finish.
        model.later();
        EXPECT_TRUE(runTask(task));
    }
}

TEST_F(FeatureDialogsTest, NoActiveProfileHelpOpensTheDownloadPageAndStaysOpen) {
    mountWindow();
    auto task = SharedTask<void>(dialogs().showNoActiveProfile());
    auto& model = window.shownLast<NoActiveProfileDialogModel>();
    model.showHow();
    // The site address is fixed by the build, so only one of these branches applies in a given
    // build.
    if (BuildAddresses::site().isEmpty()) {
        // No site configured: "/download" alone is no address to open.
        QCoreApplication::processEvents();
        EXPECT_TRUE(launcher->launched.isEmpty());
    } else {
        EXPECT_EQ(
            launched(1),
            (QList<QUrl>{NoActiveProfileDialogModel::downloadPageOf(BuildAddresses::site())}));
    }
    // Checks the path with a fixed site, so the rule is covered even in a build that has no site
    // configured.
    EXPECT_EQ(NoActiveProfileDialogModel::downloadPageOf("https://site.example").toString(),
              "https://site.example/download");
    EXPECT_FALSE(model.isFinished());
    model.ok();
    EXPECT_TRUE(runTask(task));
}

TEST_F(FeatureDialogsTest, CloseActionIsChosenOnceAndTheMarkedRowDoesNothing) {
    mountWindow();
    auto task = SharedTask<std::optional<ActionsAtClosing>>(
        dialogs().showActionAtClosing(ActionsAtClosing::hide));
    auto& model = window.shownLast<ActionsAtClosingDialogModel>();
    // `hide` is the row at index 1, which makes it the marked row for the next step.
    EXPECT_EQ(model.selectedIndex(), 1);
    model.choose(1);
    // An index outside the list is ignored like the marked row; neither may end the dialog or
    // produce an answer.
    model.choose(7);
    EXPECT_FALSE(model.isFinished());
    model.choose(2);
    EXPECT_EQ(runTask(task), ActionsAtClosing::exit);

    auto dismissed = SharedTask<std::optional<ActionsAtClosing>>(
        dialogs().showActionAtClosing(ActionsAtClosing::ask));
    window.shownLast<ActionsAtClosingDialogModel>().dismiss();
    // Dismissal yields nothing even though `ask` was marked, so it is not taken for a choice of
    // the marked row.
    EXPECT_EQ(runTask(dismissed), std::nullopt);
}

}  // namespace
}  // namespace velqor
