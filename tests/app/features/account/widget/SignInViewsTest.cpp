#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>

#include "core/app_info/BuildAddresses.h"
#include "core/localization/AppLocale.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/router/AddProfileSheetOpener.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/Holders.h"
#include "features/account/data/DesktopGoogleAuthProvider.h"
#include "features/account/data/RedirectSignIn.h"
#include "features/account/notifier/AuthNotifierProvider.h"
#include "features/account/notifier/SessionExpiredNoticeProvider.h"
#include "support/AccountServiceOverride.h"
#include "support/EventLoop.h"
#include "support/FakeAccountService.h"
#include "support/FindObject.h"
#include "support/LoopbackBrowser.h"
#include "support/QuickViewDriver.h"
#include "support/RootViewOverFakes.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using testing::FakeAccountService;
using testing::processEventsUntil;
using testing::runTask;

// The whole root view in a window, offscreen, on the real sign-in state
// (plugged into the router as start-up does) over the fake account service
// and a fake keychain: the sign-in page, the e-mail code, the provider
// buttons, the drawer's account items and the router's answers to sign-in
// and sign-out. Every test fails on any QML warning logged while it ran.
//
// With VELQOR_RENDER_DIR set (scripts/render-sign-in.sh, under xvfb) the
// window is also written there at each stage.
class SignInViewsTest : public ::testing::Test, protected testing::RootViewOverFakes {
  protected:
    void SetUp() override {
        publishPlatformFakes();
        service.answer("POST", "/auth/email/request", FakeAccountService::json(200, "{}"));
        ASSERT_TRUE(runTask(holders.future(preferencesStoreProvider)));
    }

    void TearDown() override { unmountRoot(); }

    std::vector<Override> overrides() {
        return rootOverrides({
            desktopGoogleAuthProvider.overrideWith([this](Ref) {
                return std::make_shared<DesktopGoogleAuth>(
                    DesktopGoogleAuth::Settings{QStringLiteral("google-client"),
                                                QStringLiteral("google-secret"),
                                                QUrl(QStringLiteral("https://accounts.example")),
                                                QUrl(QStringLiteral("https://token.example"))},
                    launcher);
            }),
            addProfileSheetOpenerProvider.overrideWithValue(
                [sheets = sheets](const QString& link) { sheets->append(link); }),
        });
    }

    void mount(const QString& waitFor, AppThemeMode mode = AppThemeMode::light,
               AppLocale locale = AppLocale::en) {
        showRoot(holders, QSize(868, 760), waitFor, mode, locale);
    }

    void type(const QString& field, const QString& text) {
        click(field);
        auto* input = find(field);
        input->forceActiveFocus();
        input->setProperty("cursorPosition", input->property("length"));
        for (const QChar c : text) {
            QTest::keyClick(view.get(), c.toLatin1());
        }
        settle();
    }
    QString text(const QString& name) {
        auto* item = find<QObject>(name);
        return item ? item->property("text").toString() : QString();
    }
    QString snackBar() { return shown("loginSnackBar") ? text("loginSnackBarText") : QString(); }
    bool drawerOpen() { return drawer() && drawer()->property("position").toReal() == 1; }
    bool signedIn() { return holders.notifier(authNotifierProvider).isSignedIn(); }
    // Signs in with the e-mailed code from the sign-in page.
    void signInByEmail(const QByteArray& answer) {
        service.answer("POST", "/auth/email/verify", FakeAccountService::json(200, answer));
        click(QStringLiteral("emailButton"));
        type(QStringLiteral("emailField"), QStringLiteral("user@example.com"));
        click(QStringLiteral("sendCodeButton"));
        ASSERT_TRUE(processEventsUntil([&] { return shown("codeField"); }, appearLimitMs));
        type(QStringLiteral("codeField"), QStringLiteral("123456"));
        click(QStringLiteral("verifyButton"));
    }

    // The Apple sign-in page the browser was sent to, answered by coming
    // back to the listener with `query` ("{state}": the state sent).
    void comeBackFromApple(QByteArray query) {
        ASSERT_TRUE(processEventsUntil([&] { return !launcher->launched.isEmpty(); }));
        const QUrl url = launcher->launched.last();
        QString redirect;
        QString state;
        for (const auto& [name, value] :
             RedirectSignIn::queryOf("/?" + url.query(QUrl::FullyEncoded).toLatin1())) {
            if (name == "redirect") {
                redirect = value;
            } else if (name == "state") {
                state = value;
            }
        }
        query.replace("{state}", state.toLatin1());
        EXPECT_EQ(
            testing::LoopbackBrowser::get(static_cast<quint16>(QUrl(redirect).port()), "/?" + query)
                .status,
            200);
    }

    FakeAccountService service;
    testing::AccountServiceOverride serviceOverride{service.baseAddress()};
    std::shared_ptr<QStringList> sheets = std::make_shared<QStringList>();
    ProviderContainer holders{overrides()};
};

// A fresh start with an empty keychain ends at the sign-in page; the code
// sign-in checks its input, survives a rejected code and leads home.
TEST_F(SignInViewsTest, TheEmailCodeSignsInFromAFreshStart) {
    mount(QStringLiteral("loginPage"));
    EXPECT_EQ(location(), "/login");
    EXPECT_FALSE(shown("sessionExpiredBox"));
    EXPECT_TRUE(shown("dataDisclosureCard"));
    EXPECT_TRUE(shown("policyAgreementFooter"));
    // Its two pages are links only when the build has a site to open.
    EXPECT_EQ(text("policyAgreementFooter").contains(QLatin1String("<a href=")),
              !BuildAddresses::site().isEmpty());
    EXPECT_TRUE(text("policyAgreementFooter").contains(QLatin1String("<b>Privacy Policy</b>")));

    click(QStringLiteral("emailButton"));
    EXPECT_FALSE(shown("providerButtons"));
    type(QStringLiteral("emailField"), QStringLiteral("  User@Example.COM "));
    click(QStringLiteral("sendCodeButton"));
    ASSERT_TRUE(processEventsUntil([&] { return shown("codeField"); }, appearLimitMs));
    const auto requests = service.requestsTo("/auth/email/request");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().body, R"({"email":"user@example.com"})");
    EXPECT_FALSE(requests.first().hasHeader("Authorization"));
    EXPECT_EQ(snackBar(), "Code sent. Check your inbox (and spam).");
    EXPECT_EQ(text("codeSentTo"), "Enter the 6-digit code sent to user@example.com.");
    EXPECT_EQ(text("resendButton"), "Resend code in 60s");
    EXPECT_FALSE(find(QStringLiteral("resendButton"))->isEnabled());
    // The field takes the focus as it shows and its hint stays until the
    // first digit (the style hides the hint of a focused centred field).
    EXPECT_TRUE(find(QStringLiteral("codeField"))->hasActiveFocus());
    EXPECT_TRUE(shown("codeHint"));
    EXPECT_EQ(text("codeHint"), "000000");
    // Centred in the field, as the typed code is.
    {
        auto* field = find(QStringLiteral("codeField"));
        auto* hint = find(QStringLiteral("codeHint"));
        const qreal hintCentre = hint->mapToScene(QPointF(hint->width() / 2, 0)).x();
        const qreal fieldCentre = field->mapToScene(QPointF(field->width() / 2, 0)).x();
        EXPECT_NEAR(hintCentre, fieldCentre, 0.5);
        EXPECT_GT(hint->width(), hint->property("contentWidth").toReal());
    }

    // Five digits stay on this side; letters and a seventh digit never land.
    type(QStringLiteral("codeField"), QStringLiteral("12a345"));
    EXPECT_EQ(text("codeField"), "12345");
    EXPECT_FALSE(shown("codeHint"));
    click(QStringLiteral("verifyButton"));
    EXPECT_EQ(snackBar(), "Enter the 6-digit code.");
    EXPECT_TRUE(service.requestsTo("/auth/email/verify").isEmpty());

    service.answerOnce("POST", "/auth/email/verify",
                       FakeAccountService::json(401, R"({"message":"bad code"})"));
    type(QStringLiteral("codeField"), QStringLiteral("67"));
    EXPECT_EQ(text("codeField"), "123456");
    click(QStringLiteral("verifyButton"));
    ASSERT_TRUE(
        processEventsUntil([&] { return snackBar() == "Sign-in failed: bad code"; }, appearLimitMs))
        << snackBar().toStdString();
    EXPECT_EQ(text("codeField"), "");
    EXPECT_TRUE(shown("codeField"));
    EXPECT_TRUE(platform.secure->values.isEmpty());
    EXPECT_EQ(location(), "/login");

    service.answer("POST", "/auth/email/verify",
                   FakeAccountService::json(200, R"({"token":"T9","email":"srv@example.com"})"));
    type(QStringLiteral("codeField"), QStringLiteral("123456"));
    click(QStringLiteral("verifyButton"));
    ASSERT_TRUE(processEventsUntil([&] { return shown("homePage"); }, appearLimitMs));
    EXPECT_EQ(location(), "/home");
    EXPECT_EQ(service.requestsTo("/auth/email/verify").last().body,
              R"({"email":"user@example.com","code":"123456"})");
    EXPECT_EQ(platform.secure->values.value("jwt_token"), "T9");
    EXPECT_EQ(platform.secure->values.value("user_email"), "srv@example.com");
}

// One provider at a time: a second press while Apple runs does nothing; a
// quiet cancel at Apple shows nothing and gives the buttons back; a Google
// failure shows "Sign-in failed: " and its message.
TEST_F(SignInViewsTest, ProvidersSignInOneAtATime) {
    mount(QStringLiteral("loginPage"));
    click(QStringLiteral("appleButton"));
    ASSERT_TRUE(processEventsUntil([&] { return launcher->launched.size() == 1; }));
    auto* model = find<QObject>(QStringLiteral("loginPageModel"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->property("busyProvider").toString(), "apple");
    for (const char* button : {"googleButton", "microsoftButton", "emailButton", "appleButton"}) {
        EXPECT_FALSE(find(QString::fromLatin1(button))->isEnabled()) << button;
    }
    QMetaObject::invokeMethod(model, "signIn", Q_ARG(QString, QStringLiteral("google")));
    settle();
    EXPECT_EQ(launcher->launched.size(), 1) << "the second press does nothing";
    EXPECT_EQ(model->property("busyProvider").toString(), "apple");

    comeBackFromApple("error=user_cancelled_authorize&state={state}");
    ASSERT_TRUE(processEventsUntil(
        [&] { return model->property("busyProvider").toString().isEmpty(); }, appearLimitMs));
    settle();
    EXPECT_EQ(snackBar(), "");
    EXPECT_EQ(location(), "/login");
    for (const char* button : {"googleButton", "microsoftButton", "emailButton", "appleButton"}) {
        EXPECT_TRUE(find(QString::fromLatin1(button))->isEnabled()) << button;
    }

    launcher->launchAnswer = false;
    click(QStringLiteral("googleButton"));
    ASSERT_TRUE(processEventsUntil([&] { return !snackBar().isEmpty(); }, appearLimitMs));
    EXPECT_EQ(snackBar(), "Sign-in failed: Could not open the browser for sign-in.");
    EXPECT_TRUE(find(QStringLiteral("googleButton"))->isEnabled());
    EXPECT_FALSE(signedIn());
}

// The expiry box shows after the service rejected the token and is gone
// after the next sign-in (a later sign-out does not bring it back).
TEST_F(SignInViewsTest, TheExpiryBoxShowsUntilTheNextSignIn) {
    storeSignIn(QStringLiteral("T1"), QStringLiteral("old@example.com"));
    mount(QStringLiteral("homePage"));
    platform.secure->values.clear();
    holders.notifier(authNotifierProvider).handleSessionExpired();
    ASSERT_TRUE(processEventsUntil([&] { return shown("loginPage"); }, appearLimitMs));
    EXPECT_TRUE(shown("sessionExpiredBox"));

    signInByEmail(R"({"token":"T9","email":"srv@example.com"})");
    ASSERT_TRUE(processEventsUntil([&] { return shown("homePage"); }, appearLimitMs));
    EXPECT_FALSE(holders.read(sessionExpiredNoticeProvider));
    runTask(holders.notifier(authNotifierProvider).signOut());
    ASSERT_TRUE(processEventsUntil([&] { return shown("loginPage"); }, appearLimitMs));
    EXPECT_FALSE(shown("sessionExpiredBox"));
    EXPECT_TRUE(shown("providerButtons")) << "the page starts at the provider buttons again";
}

// The drawer's header follows the sign-in state; Logout closes the drawer
// and the sign-in page shows once the keychain is empty.
TEST_F(SignInViewsTest, TheDrawerShowsWhoIsSignedInAndLogsOut) {
    storeSignIn(QStringLiteral("T1"), std::nullopt);
    mount(QStringLiteral("homePage"));
    click(QStringLiteral("drawerButton"));
    ASSERT_TRUE(processEventsUntil([&] { return drawerOpen(); }, appearLimitMs));
    EXPECT_EQ(text("drawerEmail"), "") << "signed in without a stored e-mail";
    EXPECT_TRUE(find(QStringLiteral("drawer:logout"))->isEnabled());

    // A closed section brings Logout above the fold.
    click(QStringLiteral("section:Support & Help"));
    click(QStringLiteral("drawer:logout"));
    EXPECT_FALSE(drawer()->property("opened").toBool());
    ASSERT_TRUE(processEventsUntil([&] { return shown("loginPage"); }, appearLimitMs));
    EXPECT_EQ(location(), "/login");
    EXPECT_TRUE(platform.secure->values.isEmpty());
}

// A user who logs out from the drawer and signs in again by e-mail gets the
// e-mail step and then sees the new address in the drawer.
TEST_F(SignInViewsTest, AfterADrawerLogoutAnEmailSignInShowsTheNewAddress) {
    storeSignIn(QStringLiteral("T1"), std::nullopt);
    mount(QStringLiteral("homePage"));
    click(QStringLiteral("drawerButton"));
    ASSERT_TRUE(processEventsUntil([&] { return drawerOpen(); }, appearLimitMs));
    EXPECT_EQ(text("drawerEmail"), "") << "signed in without a stored e-mail";
    EXPECT_TRUE(find(QStringLiteral("drawer:logout"))->isEnabled());

    // A closed section brings Logout above the fold.
    click(QStringLiteral("section:Support & Help"));
    click(QStringLiteral("drawer:logout"));
    EXPECT_FALSE(drawer()->property("opened").toBool());
    ASSERT_TRUE(processEventsUntil([&] { return shown("loginPage"); }, appearLimitMs));
    EXPECT_EQ(location(), "/login");
    EXPECT_TRUE(platform.secure->values.isEmpty());

    signInByEmail(R"({"token":"T9","email":"srv@example.com"})");
    ASSERT_TRUE(processEventsUntil([&] { return shown("homePage"); }, appearLimitMs));
    click(QStringLiteral("drawerButton"));
    ASSERT_TRUE(processEventsUntil([&] { return drawerOpen(); }, appearLimitMs));
    EXPECT_EQ(text("drawerEmail"), "srv@example.com");
}

// A link that comes while signed out is taken and dropped: no sheet opens,
// not even after a later sign-in.
TEST_F(SignInViewsTest, ALinkWhileSignedOutIsDropped) {
    mount(QStringLiteral("loginPage"));
    auto& router = holders.notifier(appRouterProvider);
    router.receiveAppLink(QStringLiteral("sing-box://import-remote-profile?url=https%3A%2F%2Fa.b"));
    settle();
    EXPECT_EQ(location(), "/login");
    EXPECT_TRUE(router.pendingAppLink().isEmpty());

    signInByEmail(R"({"token":"T9","email":"srv@example.com"})");
    ASSERT_TRUE(processEventsUntil([&] { return shown("homePage"); }, appearLimitMs));
    settle();
    EXPECT_TRUE(sheets->isEmpty()) << sheets->join(' ').toStdString();
}

// The sign-in page, the code step and the drawer in light, dark and
// Persian right to left: they open without a warning and, for a person to
// look at, are written under VELQOR_RENDER_DIR.
TEST_F(SignInViewsTest, RendersTheSignInPagesAndTheDrawer) {
    struct Look {
        AppThemeMode mode;
        AppLocale locale;
        const char* suffix;
    };
    const Look looks[] = {{AppThemeMode::light, AppLocale::en, "light"},
                          {AppThemeMode::dark, AppLocale::en, "dark"},
                          {AppThemeMode::light, AppLocale::fa, "fa-rtl"}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.suffix);
        const QString suffix = QString::fromLatin1(look.suffix);
        platform.secure->values.clear();
        if (holders.notifier(authNotifierProvider).isSignedIn()) {
            runTask(holders.notifier(authNotifierProvider).signOut());
        }
        holders.notifier(sessionExpiredNoticeProvider).set(true);
        view.reset();
        root.reset();
        mount(QStringLiteral("loginPage"), look.mode, look.locale);
        render(QStringLiteral("sign-in-%1.png").arg(suffix));

        click(QStringLiteral("emailButton"));
        type(QStringLiteral("emailField"), QStringLiteral("user@example.com"));
        click(QStringLiteral("sendCodeButton"));
        ASSERT_TRUE(processEventsUntil([&] { return shown("codeField"); }, appearLimitMs));
        render(QStringLiteral("sign-in-code-%1.png").arg(suffix));

        service.answer(
            "POST", "/auth/email/verify",
            FakeAccountService::json(200, R"({"token":"T9","email":"srv@example.com"})"));
        type(QStringLiteral("codeField"), QStringLiteral("123456"));
        click(QStringLiteral("verifyButton"));
        ASSERT_TRUE(processEventsUntil([&] { return shown("homePage"); }, appearLimitMs));
        click(QStringLiteral("drawerButton"));
        ASSERT_TRUE(processEventsUntil([&] { return drawerOpen(); }, appearLimitMs));
        render(QStringLiteral("drawer-signed-in-%1.png").arg(suffix));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        settle();
    }
}

}  // namespace
}  // namespace velqor
