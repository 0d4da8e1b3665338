/*
 * Drives the about page's model without a view: a test sets the server's reply, finds a tile by
 * its title, taps it and pumps the event loop until the outcome shows. A check ends either in a
 * NewVersionDialogModel in window or in a text in recorded.toasts, and several tests also check
 * that the other one stayed empty. What leaves the page is read from the fake launcher, the fake
 * clipboard and the server's list of requests.
 */
#include <gtest/gtest.h>

#include "app/features/about/AboutPageFixture.h"
#include "core/app_info/BuildAddresses.h"
#include "features/common/widget/NewVersionDialogModel.h"
#include "support/EventLoop.h"

namespace velqor::testing {
namespace {

// The about page's model over the fixture's loopback feed.
using AboutPageModelTest = AboutPageFixture;

// The feed's 9.0.0-beta is passed over as a pre-release and 9.0.0 is set against the running
// 2.1.0. The address opened is that release's html_url, which ends in /9 and not in /9b.
TEST_F(AboutPageModelTest, ANewerReleaseOpensTheDialogWhoseUpdateNowOpensThePage) {
    auto page = this->page<AboutPageModel>();
    EXPECT_EQ(titles(*page), (QStringList{"Check for update", "Open working directory",
                                          "Terms and conditions", "Privacy policy"}));
    // The index of the first link row: two rows, the check and the working directory, come before
    // it.
    EXPECT_EQ(page->linksStart(), 2);
    EXPECT_EQ(page->presentVersion(), "2.1.0");
    // The site's two pages can only open when the build has a site.
    for (const char* link : {"Terms and conditions", "Privacy policy"}) {
        EXPECT_EQ(page->tile(QString::fromLatin1(link))->isEnabled(),
                  !BuildAddresses::site().isEmpty())
            << link;
    }

    auto* check = page->tile("Check for update");
    check->tap();
    // The row turns busy within tap() itself, before the event loop runs, so there is nothing to
    // wait for here.
    EXPECT_TRUE(check->isBusy());
    ASSERT_TRUE(
        processEventsUntil([&] { return window.last<NewVersionDialogModel>() != nullptr; }));
    EXPECT_FALSE(check->isBusy());
    auto& dialog = window.shownLast<NewVersionDialogModel>();
    EXPECT_EQ(dialog.currentVersion(), "2.1.0");
    EXPECT_EQ(dialog.newVersion(), "9.0.0");
    dialog.updateNow();
    ASSERT_TRUE(processEventsUntil([&] { return !launcher->launched.isEmpty(); }));
    EXPECT_EQ(launcher->launched, (QList<QUrl>{QUrl("https://r.example/9")}));
    EXPECT_FALSE(dialog.isFinished()) << "the dialog stays open";
    EXPECT_TRUE(recorded.toasts.isEmpty());
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests.front().target, "/repos/owner/repo/releases");
}

// Only the first case is a normal answer, 2.1.0 against the running 2.1.0. An empty 204 and a feed
// with nothing but pre-releases give no release to compare, and both end in the general error
// text.
TEST_F(AboutPageModelTest, OtherAnswersBecomeToasts) {
    const std::tuple<const char*, LoopbackHttpServer::Reply, QString> cases[] = {
        {"running is newest",
         LoopbackHttpServer::Reply::ok(
             R"([{"tag_name":"v2.1.0","prerelease":false,"published_at":"2025-01-01T00:00:00Z","html_url":"https://r.example/2"}])"),
         "Already using the latest version"},
        {"no body", LoopbackHttpServer::Reply::withStatus(204), "Unexpected error"},
        {"only pre-releases",
         LoopbackHttpServer::Reply::ok(
             R"([{"tag_name":"v9.0.0-rc","prerelease":true,"published_at":"2025-01-01T00:00:00Z","html_url":"https://r.example/9"}])"),
         "Unexpected error"},
    };
    for (const auto& [name, answer, toast] : cases) {
        // A toast left from the case before would end the wait below at once.
        recorded.toasts.clear();
        reply = answer;
        auto page = this->page<AboutPageModel>();
        page->tile("Check for update")->tap();
        ASSERT_TRUE(processEventsUntil([&] { return !recorded.toasts.isEmpty(); })) << name;
        EXPECT_EQ(recorded.toasts, QStringList{toast}) << name;
        EXPECT_TRUE(window.shown.empty()) << name;
    }
}

// The stored version equals the offered one, so the notifier's state becomes Ignored, yet a check
// the user asked for still shows the dialog.
TEST_F(AboutPageModelTest, TheIgnoredReleaseStillOpensTheDialogOnAManualCheck) {
    platform.plain->values.insert(QStringLiteral("ignored_release_version"),
                                  QStringLiteral("9.0.0"));
    // The container is made anew after the insert, so nothing in it can have read the settings
    // before the value was there.
    restart();
    auto page = this->page<AboutPageModel>();
    page->tile("Check for update")->tap();
    ASSERT_TRUE(
        processEventsUntil([&] { return window.last<NewVersionDialogModel>() != nullptr; }));
    EXPECT_TRUE(holders->read(appUpdateNotifierProvider).is<AppUpdateState::Ignored>());
}

TEST_F(AboutPageModelTest, LeavingBeforeTheCheckEndsShowsNothing) {
    // The delay leaves time to drop the page while its request is still open.
    reply = LoopbackHttpServer::Reply::ok(kAboutReleases).after(std::chrono::milliseconds(200));
    auto page = this->page<AboutPageModel>();
    page->tile("Check for update")->tap();
    // The check goes on in the notifier without the page: it still ends in Available below, but
    // nobody is left to show the result.
    page.reset();
    ASSERT_TRUE(processEventsUntil([&] { return idle(); }));
    // The notifier may be idle a moment before a late dialog or toast would appear, so the loop
    // runs a little longer before both are checked to be absent.
    processEventsFor(50);
    EXPECT_TRUE(holders->read(appUpdateNotifierProvider).is<AppUpdateState::Available>());
    EXPECT_TRUE(window.shown.empty());
    EXPECT_TRUE(recorded.toasts.isEmpty());
}

// A busy row does not swallow taps: the second tap logs a second start and sends a request of its
// own while the first is still waiting for its answer.
TEST_F(AboutPageModelTest, ASecondTapDuringACheckStartsASecondCheck) {
    reply = LoopbackHttpServer::Reply::ok(kAboutReleases).after(std::chrono::milliseconds(300));
    auto page = this->page<AboutPageModel>();
    auto* check = page->tile("Check for update");
    check->tap();
    // Once the first request has arrived, the second tap falls within the 300 ms before its
    // answer.
    ASSERT_TRUE(processEventsUntil([&] { return server.requests.size() == 1; }));
    EXPECT_TRUE(check->isBusy());
    check->tap();
    // Counted straight after the tap, since the line is logged before the event loop runs again;
    // the request itself has to be waited for.
    EXPECT_EQ(lines("AppUpdateNotifier", LoggerLevel::debug).count("checking for update"), 2);
    ASSERT_TRUE(processEventsUntil([&] { return server.requests.size() == 2; }, 10000))
        << server.connections << " connections";
    EXPECT_EQ(server.requests.back().target, "/repos/owner/repo/releases");
    // One dialog is enough here, because the second answer may still be on its way when the first
    // opens its dialog.
    ASSERT_TRUE(processEventsUntil([&] { return window.shown.size() >= 1; }));
}

// With the check row gone only the working directory comes before the links, so linksStart drops
// from 2 to 1.
TEST_F(AboutPageModelTest, OtherChannelsHaveNoCheckRow) {
    info.release = Release::googlePlay;
    // The page's rows depend on info, so the container is rebuilt with the changed release before
    // the page is made.
    restart();
    auto page = this->page<AboutPageModel>();
    EXPECT_EQ(titles(*page),
              (QStringList{"Open working directory", "Terms and conditions", "Privacy policy"}));
    EXPECT_EQ(page->linksStart(), 1);
}

TEST_F(AboutPageModelTest, CopiesTheBannerAndOpensTheWorkingDirectory) {
    auto page = this->page<AboutPageModel>();
    page->addToClipboard();
    EXPECT_EQ(clipboard->content, info.format());
    // Two line breaks mean that the banner has three lines.
    EXPECT_EQ(clipboard->content->count(QLatin1Char('\n')), 2);

    page->tile("Open working directory")->tap();
    ASSERT_TRUE(processEventsUntil([&] { return !launcher->launched.isEmpty(); }));
    EXPECT_EQ(launcher->launched, (QList<QUrl>{QUrl::fromLocalFile(workDir.path())}));
    EXPECT_EQ(launcher->launched.front().scheme(), "file");
    // No connection at all also shows that making the page does not start a check by itself.
    EXPECT_EQ(server.connections, 0);
    EXPECT_TRUE(recorded.toasts.isEmpty());
}

}  // namespace
}  // namespace velqor::testing
