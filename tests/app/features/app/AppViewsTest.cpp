/*
 * Drives the app's root view in an offscreen window with clicks, keys and wheel turns, and checks
 * what comes up: pages, drawer, dialogs, tool tips, themes and locales. Tests mount the view over
 * the provider container `holders`, find items by object name, act on them and let the event loop
 * run before they check. The router and notifiers in `holders` are those the view listens to, so
 * tests also navigate or open dialogs through them. The container outlives a mounted view: a test
 * that mounts twice resets `view`, then `root`, and finds the router where it left it.
 */
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include "core/app_info/BuildAddresses.h"
#include "core/async/FireAndForget.h"
#include "core/localization/AppLocale.h"
#include "core/localization/TranslationLoadFailure.h"
#include "core/localization/Translations.h"
#include "core/model/PresentedError.h"
#include "core/notification/CustomToast.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/preferences/LocalePreferencesProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/preferences/ThemePreferencesProvider.h"
#include "core/router/AppRouterProvider.h"
#include "core/router/RoutingConfig.h"
#include "core/state/Holders.h"
#include "core/theme/ColorContrast.h"
#include "features/common/model/LinkOpener.h"
#include "features/common/notifier/BottomSheetsNotifier.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/common/widget/DialogHost.h"
#include "features/common/widget/NoActiveProfileDialogModel.h"
#include "features/connection/notifier/ConnectionRepositoryProvider.h"
#include "features/home/widget/DisconnectConfirmationDialogModel.h"
#include "features/profile/notifier/HasAnyProfileProvider.h"
#include "features/proxy/data/ProxyRepositoryProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "features/settings/widget/SmartProxyDomainsDialogModel.h"
#include "features/window/model/ActionsAtClosing.h"
#include "features/window/notifier/WindowQuitActionsProvider.h"
#include "support/EventLoop.h"
#include "support/FakeConnectionRepository.h"
#include "support/FakeProxyRepository.h"
#include "support/FakeTimerScheduler.h"
#include "support/FindObject.h"
#include "support/HoverEffects.h"
#include "support/RootViewOverFakes.h"
#include "support/RunTask.h"
#include "tvcore.pb.h"

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

// The whole root view in a window, offscreen, over fakes for the core, the
// connection and the platform: what a user clicks through, signed in (a
// token in the keychain before the start, as a later start finds it). Every
// test fails on any QML warning (binding loops included) logged while it
// ran.
class AppViewsTest : public ::testing::Test, protected testing::RootViewOverFakes {
  protected:
    // The order counts: the platform fakes stand first, then the token goes into the keychain, and
    // then the preferences are loaded. Without a stored token the start ends at the sign-in page,
    // and mount() would wait for a home page that does not come. A failed ASSERT here makes gtest
    // skip the test body, so no test runs without its preferences.
    void SetUp() override {
        publishPlatformFakes();
        storeSignIn(QStringLiteral("T1"), QStringLiteral("user@example.com"));
        ASSERT_TRUE(runTask(holders.future(preferencesStoreProvider)));
    }

    // gtest calls this before it destroys the fixture, so the view is taken down while `holders`
    // and the fakes it reads from still exist.
    void TearDown() override { unmountRoot(); }

    // Passes `homePage` as the item to wait for, so it suits a signed-in start with the router at
    // home. The size matters to the tests: at 868x668 the drawer's Exit lies below the fold, which
    // the scrolling test relies on. Before a second call in the same test, `view` and `root` have
    // to be reset.
    void mount(AppThemeMode mode = AppThemeMode::light, AppLocale locale = AppLocale::en) {
        showRoot(holders, QSize(868, 668), QStringLiteral("homePage"), mode, locale);
    }

    DialogHost* host() { return find<DialogHost>(QStringLiteral("dialogHost")); }
    // Takes the last of the host's open dialogs; sheets are found here too. It is null both
    // without a host and with nothing open, so a test can poll for non-null to see a dialog come
    // and for null to see it go.
    QObject* topDialog() {
        const auto open = host() ? host()->openDialogs() : QList<QObject*>{};
        return open.isEmpty() ? nullptr : open.last();
    }
    // Reads an attached property by its QML name, such as "Material.theme". QObject::property()
    // does not know these, and QQmlProperty needs the target's own context to resolve the type in
    // front of the dot. A name that does not resolve reads as an invalid QVariant, which toInt()
    // turns into 0 and toBool() into false.
    QVariant attached(QObject* target, const char* name) {
        return QQmlProperty(target, QString::fromLatin1(name), qmlContext(target)).read();
    }
    // Counts the runs of the replaced abortConnection action. It stands before `holders`, whose
    // override writes to it, so it is built earlier and destroyed later than the container.
    int aborts = 0;
    // Built as a member initialiser, so the overrides are in place before SetUp() reads the first
    // provider. The quit actions replace just abortConnection; the rest of the struct keeps its
    // defaults. The lambda may capture `this` because the container is part of the fixture.
    ProviderContainer holders{rootOverrides({
        windowQuitActionsProvider.overrideWith([this](Ref) {
            WindowQuitActions actions;
            actions.abortConnection = [this]() -> QCoro::Task<void> {
                ++aborts;
                co_return;
            };
            return actions;
        }),
        // A profile is stored: the wide window has the profiles branch.
        hasAnyProfileProvider.overrideWith([](Ref) -> StreamPtr<bool> {
            auto any = ReplaySubject<bool>::create();
            // A replay subject keeps its values for late listeners, so the `true` added here still
            // reaches whoever subscribes after the stream is returned.
            any->add(true);
            return any;
        }),
    })};
};

// Exactly the stored mode's segment is selected; a click writes the mode.
TEST_F(AppViewsTest, ModeToggleShowsAndWritesTheMode) {
    mount();
    const QString normal = QStringLiteral("vpnMode:Normal");
    const QString smart = QStringLiteral("vpnMode:Smart");
    EXPECT_TRUE(find(normal)->property("selected").toBool());
    EXPECT_FALSE(find(smart)->property("selected").toBool());
    // Smart comes first because Normal is selected at the start: both clicks are then real
    // changes, and the second leads back to Normal. In the other order the first click would land
    // on the selected segment and its checks would hold without a write.
    for (const auto& [segment, mode] :
         {std::pair{smart, VpnMode::smart}, std::pair{normal, VpnMode::normal}}) {
        SCOPED_TRACE(segment.toStdString());
        click(segment);
        // The init-capture `mode = mode` gives the lambda a variable of its own, as C++17 does not
        // let a lambda capture a structured binding. The preference is polled because the write
        // may finish after the click returns.
        EXPECT_TRUE(processEventsUntil(
            [&, mode = mode] { return holders.read(ConfigOptions::vpnMode) == mode; },
            appearLimitMs));
        EXPECT_TRUE(find(segment)->property("selected").toBool());
        // Checks the other side of the choice as well: after the click on Smart the Normal segment
        // must have lost its selection, after the click on Normal it must have it back.
        EXPECT_EQ(find(normal)->property("selected").toBool(), mode == VpnMode::normal);
        // Labels keep their letter case.
        EXPECT_EQ(find(segment)->property("font").value<QFont>().capitalization(),
                  QFont::MixedCase);
    }
}

// The selected segment's text stays readable on its fill in the dark theme
// too: it is filled in the primary colour with the text colour made for it.
TEST_F(AppViewsTest, SelectedModeSegmentIsReadableInTheDark) {
    mount(AppThemeMode::black);
    auto* selected = find(QStringLiteral("vpnMode:Normal"));
    ASSERT_NE(selected, nullptr);
    ASSERT_TRUE(selected->property("selected").toBool());
    // Read after mounting, so these are the colours of the black theme the window shows. The two
    // items below are the ones the button draws itself with, so the check covers the colours on
    // screen and not just the scheme.
    const ColorScheme colors = root->theme()->colors();
    auto* background = selected->property("background").value<QQuickItem*>();
    auto* label = selected->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(background && label);
    EXPECT_EQ(background->property("color").value<QColor>(), colors.primary);
    EXPECT_EQ(label->property("color").value<QColor>(), colors.onPrimary);
}

// The drawer: both sections open, the signed-in e-mail in the header and
// Logout enabled; Settings closes it and shows the settings page, whose
// three sections open and lead back.
TEST_F(AppViewsTest, DrawerLeadsToTheSettingsAndTheirSections) {
    mount();
    click(QStringLiteral("drawerButton"));
    // A drawer's `position` runs from 0 (closed) to 1 (fully open). Waiting for 1 lets the slide
    // end, so the items stand still when their visibility is checked and their positions are
    // clicked.
    ASSERT_TRUE(processEventsUntil([&] { return drawer()->property("position").toReal() == 1; },
                                   appearLimitMs));
    for (const char* item :
         {"drawer:contactUs", "drawer:website", "drawer:rateUs", "drawer:privacy", "drawer:terms",
          "themeModePrefTile", "drawer:settings", "drawer:download", "drawer:logout",
          "drawer:exit"}) {
        EXPECT_TRUE(shown(QString::fromLatin1(item))) << item;
    }
    EXPECT_EQ(find(QStringLiteral("drawerEmail"))->property("text").toString(),
              QStringLiteral("user@example.com"));
    EXPECT_TRUE(find(QStringLiteral("drawer:logout"))->isEnabled());
    render(QStringLiteral("home-drawer.png"));

    click(QStringLiteral("drawer:settings"));
    // `opened` turns false as soon as closing begins, while `visible` stays true until the slide
    // has ended; this check therefore needs no wait.
    EXPECT_FALSE(drawer()->property("opened").toBool());
    EXPECT_EQ(location(), QStringLiteral("/settings"));
    const QStringList sections{QStringLiteral("/settings/general"),
                               QStringLiteral("/settings/route-options"),
                               QStringLiteral("/settings/inbound-options")};
    for (int i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(sections[i].toStdString());
        click(QStringLiteral("settingsSection:%1").arg(i));
        EXPECT_EQ(location(), sections[i]);
        // The frame round a page is named "page:" and the route's name, and the last entry of the
        // current branch's stack is the page on top. In the first round that entry is the general
        // page, so the frame is "page:general". The back button is then looked up inside this
        // frame, because several pages have a button named `backButton`.
        auto* frame = find(QStringLiteral("page:") +
                           holders.notifier(appRouterProvider)
                               .branchStack(holders.notifier(appRouterProvider).currentBranch())
                               .last()
                               .toMap()
                               .value(QStringLiteral("name"))
                               .toString());
        ASSERT_NE(frame, nullptr);
        auto* back = testing::findObject<QQuickItem>(frame, QStringLiteral("backButton"));
        ASSERT_NE(back, nullptr);
        // click() goes by object name alone, which would not tell one page's back button from
        // another's. The centre of the button just found is mapped to the scene instead, and the
        // mouse is pressed there.
        const QPointF centre = back->mapToScene(QPointF(back->width() / 2, back->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
        settle();
        EXPECT_EQ(location(), QStringLiteral("/settings"));
    }
}

// The proxies page lies under home in the path, and its back button leads there again. The path is
// checked right after the click, while the page itself is waited for. The button is looked up
// inside that page, since other pages use the same object name for theirs.
TEST_F(AppViewsTest, HomeLeadsToTheProxiesAndBack) {
    mount();
    click(QStringLiteral("proxiesButton"));
    EXPECT_EQ(location(), QStringLiteral("/home/proxies"));
    ASSERT_TRUE(processEventsUntil([&] { return shown("proxiesPage"); }, appearLimitMs));
    auto* page = find(QStringLiteral("proxiesPage"));
    auto* back = testing::findObject<QQuickItem>(page, QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr);
    const QPointF centre = back->mapToScene(QPointF(back->width() / 2, back->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    settle();
    EXPECT_EQ(location(), QStringLiteral("/home"));
    EXPECT_TRUE(shown(QStringLiteral("homePage")));
}

// While a connection comes up, the label, the latency line and the exit
// card appear without moving what the user is about to tap: the mode toggle
// and the connection button stay where they were before the first status.
TEST_F(AppViewsTest, HomeKeepsItsLayoutWhileConnecting) {
    mount();
    // static_pointer_cast does no check at run time: both casts hold because the fixture's
    // overrides put these fakes behind the providers. The view listens to the same two objects, so
    // what the test reports through them reaches the screen as a status from the core would.
    auto connection = std::static_pointer_cast<testing::FakeConnectionRepository>(
        holders.read(connectionRepositoryProvider));
    auto proxies = std::static_pointer_cast<testing::FakeProxyRepository>(
        holders.read(proxyRepositoryProvider));
    // Scene positions: the toggle's top, the button's centre (it shrinks
    // while busy).
    const auto at = [&](const char* name) {
        // Both items are measured at their centre, which stays put when an item shrinks about its
        // middle: 100 high from 200 and 80 high from 210 both give 250. A missing item gives -1,
        // which fails the ASSERT_GT on the first reading and is too far from a positive start
        // value to pass later.
        auto* item = find(QString::fromLatin1(name));
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).y() : -1.0;
    };
    const char* const steady[] = {"vpnMode:Normal", "home_connection_button"};
    std::map<std::string, qreal> before;
    for (const char* name : steady) {
        before[name] = at(name);
        ASSERT_GT(before[name], 0) << name;
    }
    // Lets the view take in the last report before it measures, and compares with the positions
    // taken before the first status, not with the stage before. Small shifts therefore cannot add
    // up unseen over the stages. Half a pixel is allowed for rounding.
    const auto unmoved = [&](const char* stage) {
        SCOPED_TRACE(stage);
        settle();
        for (const char* name : steady) {
            EXPECT_NEAR(at(name), before[name], 0.5) << name;
        }
    };

    connection->report(ConnectionStatus::disconnected());
    unmoved("disconnected");
    render(QStringLiteral("home-layout-disconnected.png"));
    connection->report(ConnectionStatus::connecting());
    unmoved("connecting");
    render(QStringLiteral("home-layout-connecting.png"));
    connection->report(ConnectionStatus::connected());
    unmoved("connected, no latency yet");
    // One outbound with a delay and an exit address is what the latency line and the exit card
    // need to appear. It is sent after the "connected" stage, so that the layout is also measured
    // in the moment when the connection is up but neither is known.
    tvcore::OutboundGroup group;
    auto* outbound = group.add_items();
    outbound->set_tag("proxy");
    outbound->set_urltestdelay(120);
    outbound->mutable_ipinfo()->set_ip("203.0.113.7");
    outbound->mutable_ipinfo()->set_country_code("nl");
    proxies->activeGroups->add(std::vector<tvcore::OutboundGroup>{group});
    // Both new items must be on screen before the last measurement; otherwise it could be taken
    // before they had a chance to push anything aside.
    ASSERT_TRUE(processEventsUntil(
        [&] { return shown("activeProxyDelay") && shown("activeProxyFooter"); }, appearLimitMs));
    unmoved("connected with the latency and the exit card");
    render(QStringLiteral("home-layout-connected.png"));
}

// Pages no screen links open by their route name, each its built page.
TEST_F(AppViewsTest, UnlinkedPagesOpenByRouteName) {
    mount();
    // These pages are reached through the router because there is no link to click. The frame
    // alone is no proof that a page was built, so the test goes on to the item in the frame's
    // `page` property.
    for (const char* name : {"perAppProxy", "tlsTricks", "warpOptions"}) {
        SCOPED_TRACE(name);
        holders.notifier(appRouterProvider).goNamed(QString::fromLatin1(name));
        settle();
        auto* frame = find(QStringLiteral("page:") + QString::fromLatin1(name));
        ASSERT_NE(frame, nullptr);
        auto* page = frame->property("page").value<QQuickItem*>();
        ASSERT_NE(page, nullptr);
        // The class name of an item made from a QML file is the file's type name, often with a
        // suffix such as _QMLTYPE_ and a number. The check therefore compares the beginning of the
        // name, not the whole.
        EXPECT_FALSE(QString::fromLatin1(page->metaObject()->className())
                         .startsWith(QLatin1String("PlaceholderPage")));
    }
}

// Links open outside; those of the site are drawn unavailable when the
// build has no site address; Exit runs the window's quit sequence.
TEST_F(AppViewsTest, DrawerLinksAndExit) {
    mount();
    click(QStringLiteral("drawerButton"));
    click(QStringLiteral("drawer:rateUs"));
    ASSERT_EQ(launcher->launched.size(), 1);
    EXPECT_EQ(launcher->launched.first().path(), QStringLiteral("/store/apps/details"));
    EXPECT_EQ(launcher->launched.first().query(), QStringLiteral("id=com.velqor.vpn"));
    EXPECT_TRUE(drawer()->property("opened").toBool()) << "links leave the drawer open";
    const bool site = !BuildAddresses::site().isEmpty();
    for (const char* item : {"drawer:contactUs", "drawer:website", "drawer:privacy", "drawer:terms",
                             "drawer:download"}) {
        EXPECT_EQ(find(QString::fromLatin1(item))->isEnabled(), site) << item;
    }
    EXPECT_TRUE(find(QStringLiteral("drawer:rateUs"))->isEnabled());
    // A click on a disabled item launches nothing. With a site address the launcher has two links
    // by now, the store page and this one; without it the count stays at 1.
    click(QStringLiteral("drawer:contactUs"));
    EXPECT_EQ(launcher->launched.size(), site ? 2 : 1);

    // A section closes on a click; Exit then comes into reach.
    click(QStringLiteral("section:Support & Help"));
    EXPECT_FALSE(shown(QStringLiteral("drawer:contactUs")));
    click(QStringLiteral("drawer:exit"));
    // The window fake records its calls. "destroy" among them shows that the quit sequence got as
    // far as closing the window, and `aborts` that the connection was aborted exactly once by
    // then.
    EXPECT_TRUE(processEventsUntil([&] { return windows->calls.contains("destroy"); }, 3000));
    EXPECT_EQ(aborts, 1);
}

// At the first window size the drawer does not fit: a scroll bar shows
// there is more, the wheel moves the list down to Exit, and Exit runs the
// quit sequence. Logs and About stand after Settings, each closing the
// drawer on the way to its page.
TEST_F(AppViewsTest, DrawerScrollsByTheWheelToExitAndLeadsToLogsAndAbout) {
    mount();
    // An ASSERT that fails inside a helper ends just the helper. The macro ends the test as well,
    // so nothing below runs on a drawer that did not open.
    ASSERT_NO_FATAL_FAILURE(openDrawer());
    EXPECT_FALSE(inDrawerView(QStringLiteral("drawer:exit"))) << "below the fold at 868x668";
    EXPECT_TRUE(shown(QStringLiteral("drawerScrollBar")));
    // Places are compared among the children of one parent: with Settings at index 2, Logs must be
    // at 3 and About at 4. An item that is missing or sits in another section gets -1 from indexOf
    // and fails.
    const auto preferences = find(QStringLiteral("drawer:settings"))->parentItem()->childItems();
    const auto at = [&](const char* name) {
        return preferences.indexOf(find(QString::fromLatin1(name)));
    };
    EXPECT_EQ(at("drawer:logs"), at("drawer:settings") + 1);
    EXPECT_EQ(at("drawer:about"), at("drawer:settings") + 2);
    EXPECT_EQ(find(QStringLiteral("drawer:logs"))->property("text").toString(), "Logs");
    EXPECT_EQ(find(QStringLiteral("drawer:about"))->property("text").toString(), "About");
    render(QStringLiteral("home-drawer-top.png"));
    ASSERT_TRUE(wheelDrawerTo(QStringLiteral("drawer:exit")));
    render(QStringLiteral("home-drawer-bottom.png"));

    for (const auto& [item, page, path] : {std::tuple{"drawer:logs", "logsPage", "/logs"},
                                           std::tuple{"drawer:about", "aboutPage", "/about"}}) {
        SCOPED_TRACE(item);
        // The first round finds the drawer still open from the checks above; the second has to
        // open it again, because the click on Logs closed it.
        if (!drawer()->property("opened").toBool()) {
            ASSERT_NO_FATAL_FAILURE(openDrawer());
        }
        ASSERT_TRUE(wheelDrawerTo(QString::fromLatin1(item)));
        click(QString::fromLatin1(item));
        // Waits for `visible`, not `opened`, so the slide is over and the drawer no longer lies
        // over the page when pressBack() looks for the button.
        EXPECT_TRUE(processEventsUntil([&] { return !drawer()->property("visible").toBool(); },
                                       appearLimitMs));
        EXPECT_EQ(location(), QString::fromLatin1(path));
        EXPECT_TRUE(processEventsUntil(
            [&, page = page] { return shown(QString::fromLatin1(page)); }, appearLimitMs));
        pressBack(BackBy::button);
        EXPECT_EQ(location(), QStringLiteral("/home"));
    }

    ASSERT_NO_FATAL_FAILURE(openDrawer());
    ASSERT_TRUE(wheelDrawerTo(QStringLiteral("drawer:exit")));
    click(QStringLiteral("drawer:exit"));
    EXPECT_TRUE(processEventsUntil([&] { return windows->calls.contains("destroy"); }, 3000));
    EXPECT_EQ(aborts, 1);
}

// The drawer's items read the same fixed English in every language, Logs
// and About among them; only the theme-mode tile speaks the locale.
TEST_F(AppViewsTest, DrawerItemsReadFixedEnglishInPersian) {
    mount(AppThemeMode::light, AppLocale::fa);
    ASSERT_NO_FATAL_FAILURE(openDrawer());
    const std::pair<const char*, const char*> items[] = {
        {"section:Support & Help", "Support & Help"},
        {"drawer:contactUs", "Contact us"},
        {"drawer:website", "Website"},
        {"drawer:rateUs", "Rate Us"},
        {"drawer:privacy", "Privacy Policy"},
        {"drawer:terms", "Terms of Service"},
        {"section:Preferences", "Preferences"},
        {"drawer:settings", "Settings"},
        {"drawer:logs", "Logs"},
        {"drawer:about", "About"},
        {"drawer:download", "Download"},
        {"drawer:logout", "Logout"},
        {"drawer:exit", "Exit"},
    };
    for (const auto& [name, text] : items) {
        auto* item = find(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->property("text").toString(), QString::fromUtf8(text)) << name;
    }
    auto* theme = find(QStringLiteral("themeModePrefTile"));
    ASSERT_NE(theme, nullptr);
    // The theme tile is a wrapper whose title belongs to the object in its `tile` property, unlike
    // the other items, which have a `text` of their own.
    const QString themeTitle =
        theme->property("tile").value<QObject*>()->property("title").toString();
    EXPECT_EQ(themeTitle,
              root->strings()->translations()->pages().settings().general().themeMode());
    // Guards the check above it. Had the Persian table fallen back to English, tile and table
    // would still agree, because both read the same translations; the text must also differ from
    // the English one.
    EXPECT_NE(themeTitle, QStringLiteral("Theme mode"));
    render(QStringLiteral("home-drawer-fa.png"));
}

// In the black theme About's unavailable links read at 3:1 at least: their
// texts and icons take the theme's disabled colour, not a faded hint.
TEST_F(AppViewsTest, UnavailableLinksOnAboutStayReadableInBlack) {
    if (!BuildAddresses::site().isEmpty()) {
        GTEST_SKIP() << "this build has a site address: no link is unavailable";
    }
    mount(AppThemeMode::black);
    holders.notifier(appRouterProvider).goNamed(QStringLiteral("about"));
    ASSERT_TRUE(processEventsUntil([&] { return shown("aboutPage"); }, appearLimitMs));
    settle();
    const QColor page = root->theme()->pageBackground();
    int disabled = 0;
    // A std::function, because a lambda held in `auto` cannot call itself by name. It walks the
    // whole page and picks the titles that are visible and disabled, wherever they are nested.
    std::function<void(QQuickItem*)> check = [&](QQuickItem* item) {
        if (item->objectName() == QLatin1String("tileTitle") && item->isVisible() &&
            !item->isEnabled()) {
            ++disabled;
            const QColor color = item->property("color").value<QColor>();
            EXPECT_EQ(color, root->theme()->disabledContent());
            EXPECT_GE(ColorContrast::ratio(color, page), 3.0);
            // Not faded on top of that: every item up to the row, the row
            // too, is opaque.
            QQuickItem* at = item;
            // Opacity multiplies down the item tree: a text at 1.0 inside a row at 0.4 is drawn at
            // 0.4, although its `color` still reads as the full colour. So the climb checks each
            // item from the title upwards and stops at the row, known by its `tile` property,
            // which is checked after the loop. Running out of parents means the title was in no
            // row, and the ASSERT reports it.
            for (; at && !at->property("tile").isValid(); at = at->parentItem()) {
                EXPECT_DOUBLE_EQ(at->opacity(), 1.0) << at->metaObject()->className();
            }
            ASSERT_NE(at, nullptr);
            EXPECT_DOUBLE_EQ(at->opacity(), 1.0);
        }
        for (auto* child : item->childItems()) {
            check(child);
        }
    };
    check(find(QStringLiteral("aboutPage")));
    // The count keeps the walk honest: if no title matched, none of the checks inside would run
    // and the test would pass without having looked at anything.
    EXPECT_EQ(disabled, 2) << "Terms and conditions, Privacy policy";
    render(QStringLiteral("about-page-black-unavailable-links.png"));
}

// A tool tip stands out from the page in both themes: its box in the
// inverse surface colour, its text in the colour made for it (it used to
// take the page's colours and show as bare text).
TEST_F(AppViewsTest, ToolTipsStandOutFromThePage) {
    testing::HoverEffects hovering;
    mount();
    for (const AppThemeMode mode : {AppThemeMode::light, AppThemeMode::black}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // Changes the theme in the running window instead of mounting again, so the tool tip also
        // has to follow a change made while the app is open.
        runTask(holders.notifier(themePreferencesProvider).changeThemeMode(mode));
        settle();
        hover(find(QStringLiteral("profilesButton")));
        ASSERT_TRUE(processEventsUntil([&] { return shownToolTip() != nullptr; }, appearLimitMs));
        QObject* tip = shownToolTip();
        EXPECT_EQ(tip->property("text").toString(), QStringLiteral("View all profiles"));
        // Taken anew in each round, after the theme change; a scheme read before it would hold the
        // colours of the theme just left. The tip's own colours are then polled, which leaves the
        // new ones time to arrive.
        const ColorScheme colors = root->theme()->colors();
        EXPECT_TRUE(processEventsUntil(
            [&] {
                auto* box = tip->property("background").value<QQuickItem*>();
                auto* text = tip->property("contentItem").value<QQuickItem*>();
                return box && text &&
                       box->property("color").value<QColor>() == colors.inverseSurface &&
                       text->property("color").value<QColor>() == colors.onInverseSurface;
            },
            appearLimitMs));
        EXPECT_NE(colors.inverseSurface, root->theme()->pageBackground());
        render(QStringLiteral("home-tool-tip-%1.png")
                   .arg(mode == AppThemeMode::light ? QStringLiteral("light")
                                                    : QStringLiteral("dark")));
        // Moves the pointer off the button and waits until the tip is gone. Were it still up, the
        // next round would find it at once and check a tip shown before the theme change.
        hover(find(QStringLiteral("homeTitle")));
        ASSERT_TRUE(processEventsUntil([&] { return shownToolTip() == nullptr; }, appearLimitMs));
    }
}

// The sort button's tool tip goes as its menu opens and stays away after a
// choice; it comes back once the pointer left the button and returned.
TEST_F(AppViewsTest, SortToolTipLeavesWithItsMenu) {
    testing::HoverEffects hovering;
    mount();
    click(QStringLiteral("proxiesButton"));
    // Also waits for the page transition to end: while the page slides, the sort button is not yet
    // at the place where the pointer is to rest.
    ASSERT_TRUE(processEventsUntil(
        [&] { return shown("proxiesPage") && !inTransition(find("proxiesPage")); }, appearLimitMs));
    auto* sort = find(QStringLiteral("sortButton"));
    hover(sort);
    ASSERT_TRUE(processEventsUntil([&] { return shownToolTip() != nullptr; }, appearLimitMs));
    EXPECT_EQ(shownToolTip()->property("text").toString(), QStringLiteral("Sort proxies"));
    clickItem(sort);
    ASSERT_TRUE(processEventsUntil([&] { return shownItemWithText("Alphabetically") != nullptr; },
                                   appearLimitMs));
    EXPECT_TRUE(processEventsUntil([&] { return shownToolTip() == nullptr; }, appearLimitMs))
        << "the tip stays over the open menu";
    clickItem(shownItemWithText(QStringLiteral("Alphabetically")));
    ASSERT_TRUE(processEventsUntil([&] { return shownItemWithText("Alphabetically") == nullptr; },
                                   appearLimitMs));
    // Gives a returning tip the chance to show before the check. Polling for null would not do
    // here, since it is satisfied at the first look.
    settle();
    EXPECT_EQ(shownToolTip(), nullptr) << "the tip comes back after the choice";
    // The pointer goes to the grid first, because the tip belongs to a fresh entry into the
    // button; without leaving, there would be no new hover to bring it back.
    hover(find(QStringLiteral("proxiesGrid")));
    hover(sort);
    EXPECT_TRUE(processEventsUntil([&] { return shownToolTip() != nullptr; }, appearLimitMs));
}

// Every page with a way back takes it by the title bar's button, Escape,
// Alt+Left, Backspace and the mouse's back button: a branch root other
// than home goes home, a pushed page goes to the page below. The profiles
// page does so reached from home's title bar too. Home has no way back and
// stays.
TEST_F(AppViewsTest, EveryWayBackLeadsFromEveryPageThatHasOne) {
    mount();
    auto& router = holders.notifier(appRouterProvider);
    // One row is one page and where its way back leads. {"settings", nullptr, ...} goes straight
    // to a branch root and expects home. {"general", "settings", ...} goes to settings, pushes
    // general over it and expects to be at /settings again. `page` is the object name that has to
    // be on screen before the way back is tried.
    struct Case {
        const char* route;
        const char* below;  // pushed over this route, or none
        const char* page;
        const char* back;
    };
    const Case cases[] = {
        {"settings", nullptr, "page:settings", "/home"},
        {"profiles", nullptr, "profilesPage", "/home"},
        {"logs", nullptr, "logsPage", "/home"},
        {"about", nullptr, "aboutPage", "/home"},
        {"proxies", "home", "proxiesPage", "/home"},
        {"general", "settings", "page:general", "/settings"},
    };
    for (const auto way :
         {BackBy::button, BackBy::escape, BackBy::altLeft, BackBy::backspace, BackBy::mouseBack}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.route) + " by " + nameOf(way));
            router.goNamed(QString::fromLatin1(c.below ? c.below : c.route));
            // settle() lets the page below take its place before the next one is pushed, so the
            // push lands on top of it and the way back leads there.
            if (c.below) {
                settle();
                router.pushNamed(QString::fromLatin1(c.route));
            }
            // A back key pressed in the middle of a transition would test something else, so the
            // page must be shown and at rest. hasWayBack() is checked before the press because
            // afterwards the page has been left.
            ASSERT_TRUE(processEventsUntil(
                [&] { return shown(QString::fromLatin1(c.page)) && !inTransition(find(c.page)); },
                appearLimitMs));
            EXPECT_TRUE(router.hasWayBack());
            pressBack(way);
            EXPECT_EQ(location(), QString::fromLatin1(c.back));
        }
    }
    router.goNamed(QStringLiteral("home"));
    settle();
    for (const auto way :
         {BackBy::button, BackBy::escape, BackBy::altLeft, BackBy::backspace, BackBy::mouseBack}) {
        SCOPED_TRACE(std::string("profiles from home by ") + nameOf(way));
        click(QStringLiteral("profilesButton"));
        ASSERT_TRUE(processEventsUntil(
            [&] { return shown("profilesPage") && !inTransition(find("profilesPage")); },
            appearLimitMs));
        EXPECT_EQ(location(), QStringLiteral("/profiles"));
        pressBack(way);
        EXPECT_EQ(location(), QStringLiteral("/home"));
        EXPECT_TRUE(processEventsUntil([&] { return shown("homePage"); }, appearLimitMs));
    }
    EXPECT_FALSE(router.hasWayBack());
    // BackBy::button is not among these ways, as it needs a back button on the page. The keys and
    // the mouse button can be pressed anywhere and must change nothing here, in line with
    // hasWayBack() being false.
    for (const auto way : {BackBy::escape, BackBy::altLeft, BackBy::backspace, BackBy::mouseBack}) {
        pressBack(way);
        EXPECT_EQ(location(), QStringLiteral("/home")) << nameOf(way);
    }
}

// The keys keep their own meaning where something else owns them: a text
// field its Backspace, the drawer and a dialog their Escape.
TEST_F(AppViewsTest, BackKeysLeaveTextFieldsDialogsAndTheDrawerTheirOwn) {
    mount();
    // Items get key presses and the active focus in an active window, so the window is activated
    // before the first key is sent.
    ASSERT_NO_FATAL_FAILURE(activate());
    ASSERT_NO_FATAL_FAILURE(openDrawer());
    key(Qt::Key_Escape);
    EXPECT_TRUE(
        processEventsUntil([&] { return !drawer()->property("visible").toBool(); }, appearLimitMs));
    EXPECT_EQ(location(), QStringLiteral("/home"));

    holders.notifier(appRouterProvider).goNamed(QStringLiteral("logs"));
    ASSERT_TRUE(processEventsUntil([&] { return shown("filterField"); }, appearLimitMs));
    auto* field = find(QStringLiteral("filterField"));
    clickItem(field);
    ASSERT_TRUE(processEventsUntil([&] { return field->hasActiveFocus(); }, appearLimitMs));
    QTest::keyClick(view.get(), 'a');
    QTest::keyClick(view.get(), 'b');
    // The logs page has a way back to home, so a Backspace that got past the field would change
    // the location. "ab" becoming "a" shows that the field took the key, and the unchanged path
    // that nothing else did.
    key(Qt::Key_Backspace);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("a"));
    EXPECT_EQ(location(), QStringLiteral("/logs"));

    auto& dialogs = holders.notifier(dialogNotifierProvider);
    // The task finishes when the dialog closes. Waiting for it here would block before Escape
    // could be sent, so it is let run and the dialog is followed through topDialog().
    fireAndForget(dialogs.showConfirmation(QStringLiteral("m"), QStringLiteral("t")), "t");
    ASSERT_TRUE(processEventsUntil([&] { return topDialog() != nullptr; }, appearLimitMs));
    key(Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([&] { return topDialog() == nullptr; }, appearLimitMs));
    EXPECT_EQ(location(), QStringLiteral("/logs"));
}

// A link the platform refuses to open says so in a toast; a link this build
// cannot open is drawn unavailable and tells why in a tool tip.
TEST_F(AppViewsTest, DrawerLinksThatCannotOpenSayWhy) {
    mount();
    // From here on the fake launcher answers that a link could not be opened, which is how the
    // platform's refusal reaches the app.
    launcher->launchAnswer = false;
    ASSERT_NO_FATAL_FAILURE(openDrawer());
    click(QStringLiteral("drawer:rateUs"));
    ASSERT_TRUE(processEventsUntil([&] { return shown("toast_error"); }, appearLimitMs));
    EXPECT_NE(shownItemWithText(QStringLiteral("Could not open the link")), nullptr);

    // The skip comes after the toast's checks, which hold in both kinds of build. Only the rest
    // needs a link without an address.
    if (!BuildAddresses::site().isEmpty()) {
        GTEST_SKIP() << "this build has a site address: no link is unavailable";
    }
    auto* contact = find(QStringLiteral("drawer:contactUs"));
    ASSERT_FALSE(contact->isEnabled());
    const QPointF centre =
        contact->mapToScene(QPointF(contact->width() / 2, contact->height() / 2));
    // The pointer is moved without a click, since the item is disabled and the tip has to show all
    // the same. The tip is an object with a name of its own that exists before it is shown, so its
    // `visible` is polled and not its presence.
    QTest::mouseMove(view.get(), centre.toPoint());
    auto* tip = find<QObject>(QStringLiteral("drawerUnavailableTip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(
        processEventsUntil([&] { return tip->property("visible").toBool(); }, appearLimitMs));
    EXPECT_EQ(tip->property("text").toString(),
              QStringLiteral("Not available: this build has no site address"));
    render(QStringLiteral("home-drawer-unavailable-tip.png"));
}

// Started with a stored locale that no region selects, home, the drawer and
// the settings page speak that locale's table.
TEST_F(AppViewsTest, LocalesWithoutARegionShowTheirOwnTexts) {
    const std::vector<std::pair<AppLocale, QString>> locales = {
        {AppLocale::es, QStringLiteral("Ajustes")},
        {AppLocale::fr, QStringLiteral("Paramètres")},
        {AppLocale::id, QStringLiteral("Pengaturan")},
        {AppLocale::zhTw, QStringLiteral("設定")},
    };
    // Gathers the texts a user can see. It turns back at an invisible item, so a hidden page below
    // it adds nothing. Items without a `text` property give an empty string, and these are removed
    // at the end.
    const auto texts = [this] {
        QStringList all;
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (!item->isVisible()) {
                return;
            }
            all << item->property("text").toString();
            for (auto* child : item->childItems()) {
                collect(child);
            }
        };
        collect(view->contentItem());
        all.removeAll(QString());
        return all;
    };
    for (const auto& [locale, settingsTitle] : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        view.reset();  // the previous locale's window, before its root
        root.reset();
        // The router lives in `holders` and survives the view. After the first round it still
        // stands at /settings, while mount() waits for the home page, so it is sent home before
        // the next window is made.
        holders.notifier(appRouterProvider).goNamed(QStringLiteral("home"));
        mount(AppThemeMode::light, locale);
        click(QStringLiteral("drawerButton"));
        ASSERT_TRUE(processEventsUntil([&] { return drawer()->property("position").toReal() == 1; },
                                       appearLimitMs));
        render(QStringLiteral("home-drawer-%1.png").arg(locale.name()));
        click(QStringLiteral("drawer:settings"));
        EXPECT_EQ(location(), QStringLiteral("/settings"));
        // contains() on the list compares whole strings: "Ajustes" must be the full text of some
        // visible item, not a part of a longer one. The init-capture again stands in for the
        // structured binding.
        EXPECT_TRUE(processEventsUntil(
            [&, &title = settingsTitle] { return texts().contains(title); }, appearLimitMs))
            << texts().join(QLatin1Char('|')).toStdString();
        render(QStringLiteral("settings-%1.png").arg(locale.name()));
    }
}

// Dialogs and sheets take the window's theme, colours, font and direction:
// dark and Persian here.
TEST_F(AppViewsTest, DialogsAndSheetsTakeTheWindowsLook) {
    mount(AppThemeMode::dark, AppLocale::fa);
    click(QStringLiteral("drawerButton"));
    ASSERT_TRUE(processEventsUntil([&] { return drawer()->property("position").toReal() == 1; },
                                   appearLimitMs));
    EXPECT_EQ(attached(drawer(), "Material.theme").toInt(), 1);  // Material.Dark
    EXPECT_EQ(drawer()->property("font").value<QFont>().family(), QStringLiteral("Shabnam"));
    // Right to left, the items of a section are indented from the right,
    // the theme tile as much as the others.
    auto contentRight = [&](const char* name) {
        auto* item = find(QString::fromLatin1(name));
        auto* content = item ? item->property("contentItem").value<QQuickItem*>() : nullptr;
        return content ? content->mapToScene(QPointF(content->width(), 0)).x() : -1.0;
    };
    // Right to left, an indent moves the right end of the content to the left: with the section's
    // content ending at 300, its items must end at 284. The second check holds the theme tile,
    // which is built differently, to the same line as Settings.
    EXPECT_DOUBLE_EQ(contentRight("drawer:contactUs"), contentRight("section:Support & Help") - 16);
    EXPECT_DOUBLE_EQ(contentRight("themeModePrefTile"), contentRight("drawer:settings"));
    render(QStringLiteral("home-drawer-dark-fa.png"));
    key(Qt::Key_Escape);
    EXPECT_TRUE(
        processEventsUntil([&] { return !drawer()->property("opened").toBool(); }, appearLimitMs));

    auto& dialogs = holders.notifier(dialogNotifierProvider);
    // The task is kept because its result is checked after Escape has closed the dialog; it cannot
    // finish while the dialog is open.
    auto confirming = dialogs.show(std::make_shared<DisconnectConfirmationDialogModel>());
    ASSERT_TRUE(processEventsUntil([&] { return topDialog() != nullptr; }, appearLimitMs));
    settle();
    QObject* dialog = topDialog();
    EXPECT_EQ(attached(dialog, "Material.theme").toInt(), 1);  // Material.Dark
    EXPECT_EQ(attached(dialog, "Material.accent").value<QColor>(), root->theme()->colors().primary);
    // The dialog's panel is raised above the page.
    EXPECT_EQ(attached(dialog, "Material.background").value<QColor>(),
              root->theme()->popupSurface());
    // Without this the background check above it could pass on a panel in the page's own colour,
    // which would not look raised at all.
    EXPECT_NE(root->theme()->popupSurface(), root->theme()->pageBackground());
    EXPECT_EQ(dialog->property("font").value<QFont>().family(), QStringLiteral("Shabnam"));
    auto* disconnect = find(QStringLiteral("disconnectButton"));
    ASSERT_NE(disconnect, nullptr);
    EXPECT_EQ(disconnect->property("font").value<QFont>().capitalization(), QFont::MixedCase);
    EXPECT_EQ(attached(disconnect, "Material.background").value<QColor>(),
              root->theme()->colors().error);
    EXPECT_EQ(attached(disconnect, "Material.foreground").value<QColor>(),
              root->theme()->colors().onError);
    EXPECT_TRUE(attached(disconnect, "LayoutMirroring.enabled").toBool());
    // The filled button keeps the inset of the message above it (24 px,
    // from the left edge in right to left), not the flat buttons' 8.
    {
        auto* message = dialog->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(message, nullptr);
        auto* frame = message->parentItem();
        const auto left = [frame](QQuickItem* item) {
            return item->mapToItem(frame, QPointF(0, 0)).x();
        };
        // Both are left edges measured in the panel that holds them. With the inset of a flat
        // button the left edge would be at 8, which is 16 off and fails both checks.
        EXPECT_NEAR(left(disconnect), 24, 0.5);
        EXPECT_NEAR(left(disconnect), left(message), 0.5);
    }
    render(QStringLiteral("dialog-disconnect-dark-fa.png"));
    key(Qt::Key_Escape);
    // The dialog is closed by now, so the task can finish. An empty result stands for a dialog
    // dismissed without a choice, which the caller can tell from an answer.
    EXPECT_FALSE(runTask(std::move(confirming)).has_value());

    fireAndForget(holders.notifier(bottomSheetsNotifierProvider).showAddProfile(), "test");
    ASSERT_TRUE(processEventsUntil([&] { return topDialog() != nullptr; }, appearLimitMs));
    settle();
    QObject* sheet = topDialog();
    EXPECT_EQ(attached(sheet, "Material.theme").toInt(), 1);
    EXPECT_EQ(sheet->property("font").value<QFont>().family(), QStringLiteral("Shabnam"));
    // Toasts stand above the sheet and its dimming.
    CustomToast{QStringLiteral("toast"), AlertType::info, QStringLiteral("info"),
                std::chrono::seconds(5)}
        .show(*holders.read(inAppNotificationControllerProvider));
    settle();
    auto* layer = find(QStringLiteral("toastLayer"));
    ASSERT_NE(layer, nullptr);
    // The popup's content sits in an item which in turn lies in the window's overlay. `z` orders
    // siblings alone, so the toast layer and this item must have the same parent before their
    // values mean anything; that is why the check on the parents is an ASSERT.
    auto* popupItem = sheet->property("contentItem").value<QQuickItem*>()->parentItem();
    ASSERT_EQ(layer->parentItem(), popupItem->parentItem()) << "both in the window's overlay";
    EXPECT_GT(layer->z(), popupItem->z());
    render(QStringLiteral("sheet-add-profile-dark-fa.png"));
    key(Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([&] { return topDialog() == nullptr; }, appearLimitMs));
}

// The general page's header follows a theme change at once.
TEST_F(AppViewsTest, SettingsHeaderFollowsTheTheme) {
    mount();
    holders.notifier(appRouterProvider).goNamed(QStringLiteral("general"));
    settle();
    // Black comes first because the window starts in light: both rounds are then real changes, the
    // second one back to the start.
    for (const AppThemeMode mode : {AppThemeMode::black, AppThemeMode::light}) {
        runTask(holders.notifier(themePreferencesProvider).changeThemeMode(mode));
        auto* frame = find(QStringLiteral("page:general"));
        auto* header = testing::findObject<QQuickItem>(frame, QStringLiteral("pageHeader"));
        ASSERT_NE(header, nullptr);
        // Read after the theme has changed, so it is the new page colour; the header then has two
        // seconds to take it on. It is the same header throughout, since the page is not opened
        // again between the rounds.
        const QColor wanted = root->theme()->pageBackground();
        EXPECT_TRUE(processEventsUntil(
            [&] {
                auto* background = header->property("background").value<QQuickItem*>();
                return background && background->property("color").value<QColor>() == wanted;
            },
            2000));
        if (mode == AppThemeMode::black) {
            render(QStringLiteral("settings-general-after-theme-change.png"));
        }
    }
}

// Enter in the field moves to OK, a second Enter presses it.
TEST_F(AppViewsTest, EnterInTheSettingInputReachesOk) {
    mount();
    SettingInputOptions<int> options;
    options.title = QStringLiteral("Port");
    options.initialValue = 2334;
    // Turns the typed text into the result. "8080" gives 8080; an empty or non-numeric text makes
    // toInt() report failure and gives no value.
    options.mapTo = [](const QString& text) -> std::optional<int> {
        bool ok = false;
        const int value = text.toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    };
    options.digitsOnly = true;
    // The result is awaited at the end of the test, once the second Enter has closed the dialog.
    auto asking = holders.notifier(dialogNotifierProvider).showSettingInput<int>(options);
    ASSERT_TRUE(processEventsUntil([&] { return shown("inputField"); }, appearLimitMs));
    // The three buttons are written alike, as their texts are.
    for (const auto& [button, label] :
         {std::pair{"resetButton", "Reset"}, std::pair{"cancelButton", "Cancel"},
          std::pair{"okButton", "OK"}}) {
        auto* item = find(QString::fromLatin1(button));
        ASSERT_NE(item, nullptr) << button;
        EXPECT_EQ(item->property("text").toString(), QString::fromLatin1(label));
        EXPECT_EQ(item->property("font").value<QFont>().capitalization(), QFont::MixedCase)
            << button;
    }
    auto* field = find(QStringLiteral("inputField"));
    field->forceActiveFocus();
    // Clears the 2334 the field starts with. Typed after it, the four digits would make 23348080,
    // which is a valid int too and would come back as the result.
    field->setProperty("text", QString());
    for (const char c : {'8', '0', '8', '0'}) {
        QTest::keyClick(view.get(), c);
    }
    // The first Enter must move the focus and leave the dialog open; OK having the active focus
    // shows both. The second one then goes to that button.
    key(Qt::Key_Return);
    auto* ok = find(QStringLiteral("okButton"));
    EXPECT_EQ(view->activeFocusItem(), ok);
    // The focus shows, as after a Tab.
    auto* ring = testing::findObject<QQuickItem>(ok, QStringLiteral("focusRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    key(Qt::Key_Return);
    EXPECT_EQ(runTask(std::move(asking)), std::optional<int>(8080));
}

// The settings dialogs share one button style and order: text buttons,
// Cancel (and Reset where there is one) first and the confirming action
// last, the outermost button's text 24 px from the panel's edge like the
// content, in both directions, and a focus ring on every button Tab
// reaches.
TEST_F(AppViewsTest, SettingsDialogsShareOneButtonStyleOrderAndInset) {
    // `open` starts a dialog without waiting for it, and `buttons` lists its button names in the
    // expected reading order. The order matters: the last name is taken for the confirming action
    // at the far end.
    struct Dialog {
        const char* name;
        std::function<void(DialogNotifier&)> open;
        QStringList buttons;
    };
    const std::vector<Dialog> opened = {
        {"action at closing",
         [](DialogNotifier& d) {
             fireAndForget(d.showActionAtClosing(ActionsAtClosing::ask), "test");
         },
         {"cancelButton"}},
        {"service mode",
         [](DialogNotifier& d) {
             fireAndForget(d.showSettingPicker<int>(
                               QStringLiteral("Service mode"), 0, {0, 1},
                               [](const int& i) { return QString::number(i); }, [] {}),
                           "test");
         },
         {"resetButton", "cancelButton"}},
        {"proxy port",
         [](DialogNotifier& d) {
             SettingInputOptions<QString> options;
             options.title = QStringLiteral("Proxy port");
             options.initialValue = QStringLiteral("12334");
             fireAndForget(d.showSettingInput<QString>(options), "test");
         },
         {"resetButton", "cancelButton", "okButton"}},
        {"smart proxy domains",
         [](DialogNotifier& d) {
             fireAndForget(d.show(std::make_shared<SmartProxyDomainsDialogModel>(
                               QStringList{QStringLiteral("bank.ir")})),
                           "test");
         },
         {"cancelButton", "saveButton"}},
    };
    for (const AppLocale locale : {AppLocale::en, AppLocale::fa}) {
        SCOPED_TRACE(locale.name().toStdString());
        view.reset();
        root.reset();
        mount(AppThemeMode::light, locale);
        const bool rtl = locale.isRightToLeft();
        for (const auto& dialog : opened) {
            SCOPED_TRACE(dialog.name);
            dialog.open(holders.notifier(dialogNotifierProvider));
            ASSERT_TRUE(processEventsUntil([&] { return topDialog() != nullptr; }, appearLimitMs));
            settle();
            auto* content = topDialog()->property("contentItem").value<QQuickItem*>();
            auto* panel = content->parentItem();
            auto* footer = topDialog()->property("footer").value<QQuickItem*>();
            ASSERT_TRUE(panel && footer);
            // Gives all positions in the panel's coordinates, so content and footer can be
            // compared. Insets are counted from the side where reading starts: left to right, that
            // is the content's left edge, say 24. Right to left, it is the panel's width less the
            // right edge, say 400 - 376 = 24.
            const auto inPanel = [panel](QQuickItem* item, qreal x) {
                return item->mapToItem(panel, QPointF(x, 0)).x();
            };
            // The content's inset on its leading side.
            const qreal contentInset =
                rtl ? panel->width() - inPanel(content, content->width()) : inPanel(content, 0);
            EXPECT_NEAR(contentInset, 24, 0.5);
            std::vector<QQuickItem*> buttons;
            for (const QString& name : dialog.buttons) {
                // Looks in this dialog's footer and not in the whole view, so a button of the same
                // name elsewhere cannot stand in for a missing one.
                auto* button = testing::findObject<QQuickItem>(footer, name);
                ASSERT_NE(button, nullptr) << name.toStdString();
                EXPECT_TRUE(button->property("flat").toBool()) << name.toStdString();
                buttons.push_back(button);
            }
            // In reading order, the confirming action last, at the far end.
            for (std::size_t i = 1; i < buttons.size(); ++i) {
                // In reading order the next button lies further right, or further left when the
                // window is mirrored, so the comparison turns round with the direction. A dialog
                // with a single button has no pair to compare and skips the loop.
                const qreal before = inPanel(buttons[i - 1], 0);
                const qreal after = inPanel(buttons[i], 0);
                EXPECT_TRUE(rtl ? after < before : after > before) << i;
            }
            // The outermost button is measured by its text, not its frame. A flat button has
            // padding round its label, so its frame comes closer to the edge than the 24 px at
            // which the text lines up with the content.
            auto* last = buttons.back()->property("contentItem").value<QQuickItem*>();
            const qreal endInset =
                rtl ? inPanel(last, 0) : panel->width() - inPanel(last, last->width());
            EXPECT_NEAR(endInset, 24, 0.5);
            // Tab reaches each button, which shows its focus.
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                // The reason matters: Qt Quick Controls mark the focus as visual when it comes
                // from the keyboard, as with Tab. forceActiveFocus() without an argument gives
                // another reason, and a ring that follows the visual focus would stay hidden.
                buttons[i]->forceActiveFocus(Qt::TabFocusReason);
                auto* ring =
                    testing::findObject<QQuickItem>(buttons[i], QStringLiteral("focusRing"));
                ASSERT_NE(ring, nullptr);
                EXPECT_TRUE(ring->isVisible()) << i;
            }
            render(QStringLiteral("dialog-settings-%1-%2.png")
                       .arg(QString::fromLatin1(dialog.name).replace(' ', '-'), locale.name()));
            // The dialog must be gone before the next round. Otherwise topDialog() would be
            // non-null at once and the old dialog would be measured against the next one's
            // buttons.
            key(Qt::Key_Escape);
            ASSERT_TRUE(processEventsUntil([&] { return topDialog() == nullptr; }, appearLimitMs));
        }
    }
}

// The sort dialog's rows keep one height whichever is current (the arrow's
// room is kept in each); choosing a row closes the dialog, the arrow flips
// the direction in place.
TEST_F(AppViewsTest, SortRowsKeepOneHeightAndAChoiceCloses) {
    mount();
    auto& dialogs = holders.notifier(dialogNotifierProvider);
    // Walks the view anew at each call, so the heights compared are those of the rows as they are
    // at that moment, before and after the direction changes.
    const auto rows = [&] {
        QList<QQuickItem*> found;
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String("sortRow") && item->isVisible()) {
                found << item;
            }
            for (auto* child : item->childItems()) {
                collect(child);
            }
        };
        collect(view->contentItem());
        return found;
    };
    fireAndForget(dialogs.showSortProfiles(), "test");
    ASSERT_TRUE(processEventsUntil([&] { return rows().size() == 2; }, appearLimitMs));
    settle();
    EXPECT_DOUBLE_EQ(rows()[0]->height(), rows()[1]->height());
    auto* arrow = testing::findObject<QQuickItem>(rows()[0], QStringLiteral("directionButton"));
    ASSERT_NE(arrow, nullptr);
    // The arrow lies inside the row, and a click on the row chooses it and closes the dialog. The
    // dialog still being open afterwards shows that the arrow kept the click to itself.
    clickItem(arrow);
    settle();
    EXPECT_NE(topDialog(), nullptr) << "the arrow leaves it open";
    EXPECT_DOUBLE_EQ(rows()[0]->height(), rows()[1]->height());
    // The second row is the one clicked, so the choice is a click on the row itself and away from
    // the arrow tried before.
    clickItem(rows()[1]);
    EXPECT_TRUE(processEventsUntil([&] { return topDialog() == nullptr; }, appearLimitMs));
}

// The WARP consent's first Tab stops are its two links, then the buttons.
TEST_F(AppViewsTest, TabInTheWarpConsentReachesTheLinksBeforeTheButtons) {
    mount();
    auto consenting = holders.notifier(dialogNotifierProvider).showWarpLicense();
    // Once open, the dialog hands the focus to its text, before the links.
    ASSERT_TRUE(processEventsUntil(
        [&] {
            const QQuickItem* focused = view->activeFocusItem();
            return focused && focused->objectName() == QLatin1String("warpLinks");
        },
        appearLimitMs));
    settle();
    // Records where the focus lands after each Tab. Both links share one object name, so it
    // appears twice; the third stop is the first of the buttons. A Tab that leaves nothing focused
    // is recorded as "(none)" and fails the comparison with a readable list.
    QStringList stops;
    for (int i = 0; i < 3; ++i) {
        key(Qt::Key_Tab);
        QQuickItem* focused = view->activeFocusItem();
        stops << (focused ? focused->objectName() : QStringLiteral("(none)"));
    }
    EXPECT_EQ(stops,
              (QStringList{QStringLiteral("linkFocusTarget"), QStringLiteral("linkFocusTarget"),
                           QStringLiteral("declineButton")}));
    key(Qt::Key_Escape);
    // Closing the consent with Escape has to count as not given, so the task yields false.
    EXPECT_FALSE(runTask(std::move(consenting)));
}

// Every page and every dialog and sheet opens without a QML warning (the
// fixture fails on any).
TEST_F(AppViewsTest, EveryPageAndDialogOpensWithoutWarnings) {
    mount();
    // Home stands last because the click that follows the loop needs a button on the home page.
    // Apart from that the order is free: goNamed() reaches each page by its name.
    for (const QString& name :
         {QStringLiteral("proxies"), QStringLiteral("settings"), QStringLiteral("general"),
          QStringLiteral("routeOptions"), QStringLiteral("perAppProxy"),
          QStringLiteral("inboundOptions"), QStringLiteral("tlsTricks"),
          QStringLiteral("warpOptions"), QStringLiteral("logs"), QStringLiteral("about"),
          QStringLiteral("home")}) {
        SCOPED_TRACE(name.toStdString());
        holders.notifier(appRouterProvider).goNamed(name);
        settle();
    }
    click(QStringLiteral("modeInfoButton"));
    EXPECT_TRUE(shown(QStringLiteral("homePage"))) << "the home page stays behind the dialog";
    EXPECT_TRUE(shown(QStringLiteral("gotItButton")));
    render(QStringLiteral("home-mode-info.png"));
    click(QStringLiteral("gotItButton"));

    auto& dialogs = holders.notifier(dialogNotifierProvider);
    tvcore::OutboundInfo outbound;
    outbound.set_tag("de-1");
    outbound.set_tagdisplay("de-1");
    // Each entry opens exactly one dialog or sheet, which the loop below relies on, and the index
    // in the trace tells which one failed. The lambdas refer to `dialogs` and `outbound`, which
    // live as long as the list. A new dialog gets its warning check by being added here.
    std::vector<std::function<void()>> openers{
        [&] {
            fireAndForget(dialogs.showConfirmation(QStringLiteral("m"), QStringLiteral("t")), "t");
        },
        [&] {
            fireAndForget(dialogs.showCustomAlertFromErr(
                              PresentedError{QStringLiteral("t"), QStringLiteral("d")}),
                          "t");
        },
        [&] {
            fireAndForget(dialogs.showQrCode(QStringLiteral("vless://x"), QStringLiteral("c")),
                          "t");
        },
        [&] { fireAndForget(dialogs.showWarpLicense(), "t"); },
        [&] { fireAndForget(dialogs.showProxyInfo(outbound), "t"); },
        [&] { fireAndForget(dialogs.showNoActiveProfile(), "t"); },
        [&] { fireAndForget(dialogs.showSortProfiles(), "t"); },
        [&] { fireAndForget(dialogs.showActionAtClosing(ActionsAtClosing::ask), "t"); },
        [&] {
            fireAndForget(dialogs.show(std::make_shared<DisconnectConfirmationDialogModel>()), "t");
        },
        [&] {
            fireAndForget(dialogs.showSettingPicker<AppThemeMode>(
                              QStringLiteral("Theme"), AppThemeMode::light,
                              {AppThemeMode::system, AppThemeMode::light, AppThemeMode::black},
                              [](const AppThemeMode& mode) {
                                  return QString::number(static_cast<int>(mode));
                              }),
                          "t");
        },
        [&] {
            SettingInputOptions<QString> options;
            options.title = QStringLiteral("Strategy");
            options.possibleValues =
                QList<QString>{QStringLiteral("auto"), QStringLiteral("direct")};
            fireAndForget(dialogs.showSettingInput<QString>(options), "t");
        },
        [&] {
            fireAndForget(holders.notifier(bottomSheetsNotifierProvider).showAddProfile(), "t");
        },
    };
    for (std::size_t i = 0; i < openers.size(); ++i) {
        SCOPED_TRACE(i);
        openers[i]();
        ASSERT_TRUE(processEventsUntil([&] { return topDialog() != nullptr; }, appearLimitMs));
        settle();
        // Each dialog is closed before the next one opens. If one stayed, the wait for an open
        // dialog would be met by it at once and the next opener would go unchecked.
        key(Qt::Key_Escape);
        EXPECT_TRUE(processEventsUntil([&] { return topDialog() == nullptr; }, appearLimitMs));
    }
}

// Started with a stored locale, home, the settings page and a dialog show
// its texts; Arabic lays them out right to left.
class StoredLocaleViewsTest : public AppViewsTest,
                              public ::testing::WithParamInterface<AppLocale> {};

TEST_P(StoredLocaleViewsTest, HomeSettingsAndADialogSpeakTheStoredLocale) {
    const AppLocale locale = GetParam();
    // The locale is stored before the view is mounted, as an earlier run would have left it.
    // mount() is still called with its default English, so the stored locale has to win, and the
    // wait on localeName() below is for that.
    runTask(holders.notifier(localePreferencesProvider).changeLocale(locale));
    mount();
    ASSERT_TRUE(processEventsUntil(
        [&] { return root->localeName() == locale.platformLocaleName(); }, appearLimitMs));
    // The expected texts come from the locale's own table, built apart from the view, so none has
    // to be written out here. The first star opens the optional, the second the pointer in it;
    // `tree` refers into `built`, which must stay alive as long as it is used.
    auto built = runTask(locale.build());
    ASSERT_TRUE(built.has_value());
    const auto& tree = **built;
    const bool rtl = locale.isRightToLeft();
    EXPECT_EQ(root->rightToLeft(), rtl);
    EXPECT_EQ(attached(find(QStringLiteral("homePage")), "LayoutMirroring.enabled").toBool(), rtl);
    const QString name = locale.name();
    render(QStringLiteral("home-%1.png").arg(name));

    click(QStringLiteral("drawerButton"));
    click(QStringLiteral("drawer:settings"));
    ASSERT_EQ(location(), QStringLiteral("/settings"));
    auto* section = find(QStringLiteral("settingsSection:0"));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(attached(section, "LayoutMirroring.enabled").toBool(), rtl);
    render(QStringLiteral("settings-page-%1.png").arg(name));

    auto& dialogs = holders.notifier(dialogNotifierProvider);
    // From here to the end of the test this local hides the fixture's shown() function, so the
    // checks below go through topDialog() and find(). The task ends when OK closes the dialog and
    // is awaited last.
    auto shown = dialogs.show(std::make_shared<NoActiveProfileDialogModel>(
        QUrl(QStringLiteral("https://example.com/download")), LinkOpener{}));
    ASSERT_TRUE(processEventsUntil([&] { return topDialog() != nullptr; }, appearLimitMs));
    settle();
    auto* ok = find(QStringLiteral("okButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->property("text").toString(), tree.common().ok());
    EXPECT_EQ(find(QStringLiteral("helpButton"))->property("text").toString(),
              tree.dialogs().noActiveProfile().helpBtn().label());
    EXPECT_EQ(attached(ok, "LayoutMirroring.enabled").toBool(), rtl);
    render(QStringLiteral("dialog-no-active-profile-%1.png").arg(name));
    click(QStringLiteral("okButton"));
    EXPECT_TRUE(processEventsUntil([&] { return topDialog() == nullptr; }, appearLimitMs));
    runTask(std::move(shown));
}

// Gives one run for each of the three locales. The tests written for AppViewsTest are not repeated
// with them, as gtest ties a test to the fixture it names and not to classes derived from that.
INSTANTIATE_TEST_SUITE_P(Locales, StoredLocaleViewsTest,
                         ::testing::Values(AppLocale::ptBr, AppLocale::tr, AppLocale::ar),
                         [](const ::testing::TestParamInfo<AppLocale>& info) {
                             // The locale's name becomes the end of the test's name. gtest
                             // requires these to be unique and made of letters, digits and
                             // underscores, which is a limit on the locales that can be added
                             // above.
                             return info.param.name().toStdString();
                         });

}  // namespace
}  // namespace velqor
