/*
 * Drives the router notifier through a container in which window width, profile presence, sign-in
 * status, consent and the links from the system are replaced by sources the tests control. A
 * change to a source reaches the router through the overridden providers that watch it. The tests
 * then read back the location, the top level, the branch stacks and the signals. Redirects take
 * effect at once, while opening the sheet and leaving the error page wait for a frame, made here
 * by advancing the fake clock. So a test usually begins by setting a width and running one frame.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>
#include <optional>

#include "core/router/AddProfileSheetOpener.h"
#include "core/router/AppRouterProvider.h"
#include "core/router/RouterInputs.h"
#include "core/state/Holders.h"
#include "support/FakeTimerScheduler.h"
#include "support/TestValueNotifier.h"

namespace velqor {
namespace {

using testing::FakeTimerScheduler;
using testing::TestValueNotifier;

// nullopt means that the width is not known yet, which keeps the router on its loading surface.
const NotifierProvider<TestValueNotifier<std::optional<bool>>> testIsMobile{
    "testRouterIsMobile",
    [] { return std::make_unique<TestValueNotifier<std::optional<bool>>>(std::nullopt); }};
const NotifierProvider<TestValueNotifier<bool>> testHasProfile{
    "testRouterHasProfile", [] { return std::make_unique<TestValueNotifier<bool>>(false); }};
// Signed in from the start, so tests about other matters reach /home without a login step.
const NotifierProvider<TestValueNotifier<SignInStatus>> testSignIn{
    "testRouterSignIn",
    [] { return std::make_unique<TestValueNotifier<SignInStatus>>(SignInStatus::signedIn); }};
// The number has no meaning for the tests; what counts is that it changes.
const NotifierProvider<TestValueNotifier<int>> testConsent{
    "testRouterConsent", [] { return std::make_unique<TestValueNotifier<int>>(0); }};

class AppRouterTest : public ::testing::Test {
  protected:
    // Clock, links and sheets stand before the container, so they are destroyed after it and stay
    // valid while it shuts down.
    FakeTimerScheduler clock;
    StreamPtr<QString> links = Stream<QString>::create();
    // Shared, because the opener below keeps its own copy of the pointer and appends through it.
    std::shared_ptr<QStringList> sheets = std::make_shared<QStringList>();
    // The overrides watch the test notifiers instead of reading them once, so a later set()
    // reaches the router as a change.
    ProviderContainer container{
        {routerIsMobileProvider.overrideWith([](Ref ref) { return ref.watch(testIsMobile); }),
         routerHasAnyProfileProvider.overrideWith(
             [](Ref ref) { return ref.watch(testHasProfile); }),
         routerSignInStatusProvider.overrideWith([](Ref ref) { return ref.watch(testSignIn); }),
         routerRefreshPreferencesProvider.overrideWith([](Ref ref) {
             return std::pair{true, ref.watch(testConsent)};
         }),
         deepLinksProvider.overrideWith([this](Ref) { return links; }),
         addProfileSheetOpenerProvider.overrideWithValue(
             [sheets = sheets](const QString& link) { sheets->append(link); })},
        {},
        &clock};

    // The shell watches the router from the start; so does every test.
    void SetUp() override { router(); }

    // The first call builds the router; SetUp makes it, so the router is in place before a test
    // changes a source.
    AppRouterNotifier& router() { return container.notifier(appRouterProvider); }
    void width(std::optional<bool> isMobile) { container.notifier(testIsMobile).set(isMobile); }
    void signIn(SignInStatus status) { container.notifier(testSignIn).set(status); }
    void frame() { clock.advance(); }
    // Names run from the branch root to the page on top.
    QStringList stackNames(int branch) {
        QStringList names;
        for (const auto& entry : router().stackOf(branch)) {
            names << entry.route.name;
        }
        return names;
    }
};

TEST_F(AppRouterTest, ShowsTheLoadingSurfaceUntilTheWidthIsKnownThenReachesHome) {
    EXPECT_EQ(router().topLevel(), "loading");
    EXPECT_EQ(router().location(), "/");
    // A known width replaces the loading surface at once, but the location is still "/".
    width(false);
    EXPECT_EQ(router().topLevel(), "error") << "'/' matches no route";
    // The way from the error page to /home is scheduled, so it needs this frame.
    frame();
    EXPECT_EQ(router().topLevel(), "shell");
    EXPECT_EQ(router().location(), "/home");
    EXPECT_EQ(router().currentBranch(), 0);
    EXPECT_EQ(stackNames(0), QStringList{"home"});
}

TEST_F(AppRouterTest, SignedOutGoesToLoginAndSigningInGoesHome) {
    // Set before the width is known, so "/" is redirected to /login straight away and no error
    // page or frame comes between.
    signIn(SignInStatus::signedOut);
    width(true);
    EXPECT_EQ(router().location(), "/login");
    EXPECT_EQ(router().topLevel(), "root");
    EXPECT_EQ(router().rootPage().value("name"), "login");

    // The request is redirected and not remembered: signing in afterwards leads to /home, not to
    // the settings.
    router().goNamed("settings");
    EXPECT_EQ(router().location(), "/login") << "signed out, every location leads to /login";

    signIn(SignInStatus::signedIn);
    EXPECT_EQ(router().location(), "/home");
    EXPECT_EQ(router().topLevel(), "shell");

    router().goNamed("general");
    signIn(SignInStatus::signedOut);
    EXPECT_EQ(router().location(), "/login");
    // Loading leaves the location alone, whereas signedIn at /login would lead to /home.
    signIn(SignInStatus::loading);
    EXPECT_EQ(router().location(), "/login") << "loading: stay";
}

TEST_F(AppRouterTest, ALinkFromTheSystemWhileSignedInOpensTheSheetWithTheWholeLink) {
    width(false);
    frame();
    // Starts away from home, so that /home below can only be the work of the link.
    router().goNamed("settings");
    QSignalSpy requested(&router(), &AppRouterNotifier::addProfileSheetRequested);
    const QString link = "sing-box://import-remote-profile?url=https%3A%2F%2Fa.example%2Fs#A";
    links->add(link);
    EXPECT_EQ(router().location(), "/home");
    // Already empty before the sheet opens: the redirect has taken the link, and only the opening
    // waits for the frame.
    EXPECT_TRUE(router().pendingAppLink().isEmpty());
    EXPECT_TRUE(sheets->isEmpty()) << "the sheet opens after the frame";
    frame();
    EXPECT_EQ(*sheets, QStringList{link});
    // The request is announced by a signal as well as through the opener, once each.
    EXPECT_EQ(requested.count(), 1);

    // Runs the redirect again with nothing pending, so a second sheet would mean that the link had
    // been kept.
    router().refresh();
    frame();
    EXPECT_EQ(sheets->size(), 1) << "the link was taken once";
}

TEST_F(AppRouterTest, ALinkWhileSignedOutOrLoadingIsDropped) {
    width(false);
    frame();
    signIn(SignInStatus::signedOut);
    // The router is at /login and stays there, yet the link is used up by the redirect.
    links->add("clash://install-config?url=https://a.example");
    signIn(SignInStatus::loading);
    links->add("v2ray://b");
    frame();
    // Signing in is the moment when a link that had been kept would open its sheet.
    signIn(SignInStatus::signedIn);
    frame();
    EXPECT_TRUE(sheets->isEmpty());
    EXPECT_TRUE(router().pendingAppLink().isEmpty());
    EXPECT_EQ(router().location(), "/home");
}

TEST_F(AppRouterTest, AUrlQueryParameterOpensTheSheetAndIsDropped) {
    width(false);
    frame();
    router().go("/home?url=https%3A%2F%2Fsub.example%2Fp");
    // The query is gone from the location at once, so the refresh below finds no link to open
    // again.
    EXPECT_EQ(router().location(), "/home");
    frame();
    // The sheet gets the parameter after percent decoding.
    EXPECT_EQ(*sheets, QStringList{"https://sub.example/p"});
    router().refresh();
    frame();
    EXPECT_EQ(sheets->size(), 1);
}

TEST_F(AppRouterTest, GoingToAChildBuildsTheStackFromTheBranchRoot) {
    width(true);
    frame();
    router().goNamed("perAppProxy");
    EXPECT_EQ(router().location(), "/settings/route-options/per-app-proxy");
    // A narrow window has the branches home and settings, so settings is 1.
    EXPECT_EQ(router().currentBranch(), 1);
    // The parents come from the route tree, not from visited pages, which is why back works after
    // a direct jump.
    EXPECT_EQ(stackNames(1), (QStringList{"settings", "routeOptions", "perAppProxy"}));
    EXPECT_TRUE(router().canPop());
    router().pop();
    EXPECT_EQ(router().location(), "/settings/route-options");
    router().pop();
    EXPECT_EQ(router().location(), "/settings");
    EXPECT_FALSE(router().canPop());
    // canPop() is false here, yet pop() still does something: it leaves the settings branch for
    // home.
    router().pop();
    EXPECT_EQ(router().location(), "/home") << "the settings root's back leads home";
}

TEST_F(AppRouterTest, PushAndPopTellTheViewWhichPageMoves) {
    width(false);
    frame();
    // The spies are created after the first frame, so signals from the start-up are not counted.
    QSignalSpy pushed(&router(), &AppRouterNotifier::pagePushed);
    QSignalSpy popped(&router(), &AppRouterNotifier::pagePopped);
    QSignalSpy reset(&router(), &AppRouterNotifier::branchReset);

    router().pushNamed("proxies");
    ASSERT_EQ(pushed.count(), 1);
    // The first argument is the branch index, the second a map describing the page.
    EXPECT_EQ(pushed[0][0].toInt(), 0);
    EXPECT_EQ(pushed[0][1].toMap().value("transition"), "fade");
    EXPECT_EQ(pushed[0][1].toMap().value("name"), "proxies");
    EXPECT_EQ(router().location(), "/home/proxies");

    // Another branch keeps this one's stack.
    router().goNamed("general");
    EXPECT_EQ(router().currentBranch(), 1) << "home, settings, logs, about";
    EXPECT_EQ(stackNames(0), (QStringList{"home", "proxies"}));
    EXPECT_EQ(stackNames(1), (QStringList{"settings", "general"}));
    router().pop();
    EXPECT_EQ(popped.count(), 1);
    // pop() acts on the current branch, so the proxies page in branch 0 is untouched.
    EXPECT_EQ(popped[0][0].toInt(), 1);
    EXPECT_EQ(router().location(), "/settings");

    router().go("/home/proxies");
    EXPECT_EQ(stackNames(0), (QStringList{"home", "proxies"}));
    // Earlier navigation may have reset stacks already, so only the difference from this count
    // matters.
    const int resets = reset.count();
    router().go("/home/proxies");
    EXPECT_EQ(reset.count(), resets) << "the same location changes no stack";

    // No profile exists in this test, so a wide window has no profiles branch to hold the route,
    // and the push is ignored.
    router().pushNamed("profileDetails", {{"id", "9"}});
    EXPECT_EQ(router().location(), "/home/proxies") << "no details route on a wide window";
}

TEST_F(AppRouterTest, ProfilesBranchFollowsProfilesOnWideWindowsOnly) {
    width(false);
    frame();
    EXPECT_EQ(router().branches(), (QStringList{"home", "settings", "logs", "about"}));
    // The new branch goes in at index 1 and moves settings to 2, so branch numbers are valid only
    // for the current configuration.
    container.notifier(testHasProfile).set(true);
    EXPECT_EQ(router().branches(), (QStringList{"home", "profiles", "settings", "logs", "about"}));
    router().goNamed("profileDetails", {{"id", "7"}});
    EXPECT_EQ(router().location(), "/profiles/7");
    EXPECT_EQ(stackNames(1), (QStringList{"profiles", "profileDetails"}));
    EXPECT_EQ(router().stackOf(1).back().params.value("id"), "7");

    const int revision = router().configRevision();
    // Takes away the branch being shown: /profiles/7 matches nothing, so the error page stands
    // until the next frame leads home. The revision rises by exactly one, for a single rebuild.
    container.notifier(testHasProfile).set(false);
    EXPECT_EQ(router().configRevision(), revision + 1);
    EXPECT_EQ(router().topLevel(), "error");
    frame();
    EXPECT_EQ(router().location(), "/home");

    width(true);
    // Taken after the width change, which may rebuild the configuration itself.
    const int narrow = router().configRevision();
    container.notifier(testHasProfile).set(true);
    EXPECT_EQ(router().configRevision(), narrow) << "narrow windows ignore profiles";
    EXPECT_EQ(router().branches(), (QStringList{"home", "settings"}));
}

TEST_F(AppRouterTest, NarrowingTheWindowAtLogsLeadsHome) {
    width(false);
    frame();
    router().goNamed("logs");
    EXPECT_EQ(router().location(), "/logs");
    // /logs exists only as a branch of the wide layout. In the narrow one the same name lies under
    // settings, so the old location matches nothing and leads home.
    width(true);
    frame();
    EXPECT_EQ(router().location(), "/home");
    router().goNamed("logs");
    EXPECT_EQ(router().location(), "/settings/logs");
    EXPECT_EQ(router().namedLocation("about"), "/settings/about");
}

TEST_F(AppRouterTest, ARebuiltConfigurationStartsEveryBranchAfresh) {
    width(false);
    frame();
    router().pushNamed("proxies");
    // The key tells one page instance from another, even when name and location are the same.
    const auto key = router().stackOf(0).front().key;
    container.notifier(testHasProfile).set(true);
    // The location survives the rebuild, and the stack is made again from it.
    EXPECT_EQ(router().location(), "/home/proxies");
    ASSERT_EQ(stackNames(0), (QStringList{"home", "proxies"}));
    EXPECT_NE(router().stackOf(0).front().key, key) << "a fresh page";
}

TEST_F(AppRouterTest, APreferenceChangeRunsTheRedirectAgain) {
    width(false);
    frame();
    router().goNamed("about");
    // No navigation call is made here; the status change alone has to run the redirect.
    signIn(SignInStatus::signedOut);
    EXPECT_EQ(router().location(), "/login");
    // The router only listens to the holders; a consent change re-runs the
    // redirect for /login, which stays.
    container.notifier(testConsent).set(2);
    EXPECT_EQ(router().location(), "/login");
}

TEST_F(AppRouterTest, AnUnknownNameChangesNothing) {
    width(false);
    frame();
    // An unknown name is ignored, unlike an unknown location, which shows the error page first.
    router().goNamed("nowhere");
    EXPECT_EQ(router().location(), "/home");
}

}  // namespace
}  // namespace velqor
