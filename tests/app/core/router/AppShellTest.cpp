#include <gtest/gtest.h>

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <memory>

#include "core/localization/Strings.h"
#include "core/router/AppRouterProvider.h"
#include "core/router/RootNavKey.h"
#include "core/router/RouterInputs.h"
#include "core/state/Holders.h"
#include "core/theme/ThemeController.h"
#include "features/common/notifier/DialogNotifier.h"
#include "features/common/widget/ConfirmationDialogModel.h"
#include "features/common/widget/DialogHost.h"
#include "platform/host/HostContext.h"
#include "support/EventLoop.h"
#include "support/FakeTimerScheduler.h"
#include "support/FindObject.h"
#include "support/MessageCapture.h"
#include "support/RunTask.h"
#include "support/StillWindow.h"

extern "C" int velqorAppMain(velqor::platform::HostContext*);

namespace velqor {
namespace {

using testing::FakeTimerScheduler;
using testing::processEventsUntil;
using testing::runTask;

// The shell in a window, over a container whose window is wide and whose
// user is signed in.
class AppShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(reinterpret_cast<void*>(&velqorAppMain), nullptr);
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        container.exposeTo(*view.engine());
        view.rootContext()->setContextProperty(QStringLiteral("Strings"), &strings);
        view.rootContext()->setContextProperty(QStringLiteral("Theme"), &theme);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(900, 640);
        view.setSource(QUrl(QStringLiteral("qrc:/Velqor/App/core/router/AppShell.qml")));
        ASSERT_EQ(view.status(), QQuickView::Ready)
            << view.errors().value(0).toString().toStdString();
        view.show();
        clock.advance();
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        EXPECT_TRUE(messages.warnings().isEmpty())
            << messages.warnings().join(QLatin1Char('\n')).toStdString();
    }

    AppRouterNotifier& router() { return container.notifier(appRouterProvider); }
    DialogHost* host() { return view.rootObject()->findChild<DialogHost*>("dialogHost"); }
    template <class T = QObject>
    T* find(const QString& name) {
        return testing::findObject<T>(view.rootObject(), name);
    }
    // Runs what is due on the clock and waits until the shell is still.
    void settle() {
        clock.advance();
        EXPECT_TRUE(testing::settleWindow(view))
            << testing::movingIn(view).join(QStringLiteral(", ")).toStdString();
    }
    void render(const QString& name) {
        const QString dir = qEnvironmentVariable("VELQOR_RENDER_DIR");
        if (dir.isEmpty()) {
            return;
        }
        QDir().mkpath(dir);
        settle();
        EXPECT_TRUE(view.grabWindow().save(dir + "/" + name + ".png"));
    }

    FakeTimerScheduler clock;
    ProviderContainer container{{routerIsMobileProvider.overrideWithValue(false),
                                 routerHasAnyProfileProvider.overrideWithValue(true)},
                                {},
                                &clock};
    // Every QML warning the shell writes while a test runs fails it.
    testing::MessageCapture messages;
    Strings strings;
    ThemeController theme;
    QQuickView view;
};

TEST_F(AppShellTest, ShowsTheBranchOfTheLocationAndStacksPages) {
    EXPECT_EQ(router().location(), "/home");
    ASSERT_TRUE(find("branchScope:home"));
    EXPECT_TRUE(find("page:home"));
    EXPECT_FALSE(find("page:settings")) << "a branch is built when first shown";

    router().pushNamed("proxies");
    settle();
    EXPECT_TRUE(find("page:proxies"));

    router().goNamed("general");
    settle();
    EXPECT_TRUE(find("page:settings"));
    EXPECT_TRUE(find("page:general"));
    EXPECT_TRUE(find("page:proxies")) << "the home branch keeps its stack";
    render("shell-settings-general");
}

TEST_F(AppShellTest, TheShellIsTheRootNavigatorsElementAndShowsDialogs) {
    ASSERT_TRUE(host());
    EXPECT_TRUE(container.read(rootNavKeyProvider));
    auto& dialogs = container.notifier(dialogNotifierProvider);

    auto dismissed = SharedTask<bool>(dialogs.showConfirmation("Delete this profile?", "Delete"));
    ASSERT_EQ(host()->openDialogs().size(), 1);
    QObject* popup = host()->openDialogs().front();
    EXPECT_TRUE(processEventsUntil([&] { return popup->property("opened").toBool(); }, 2000));
    QMetaObject::invokeMethod(popup, "close");
    EXPECT_FALSE(runTask(dismissed)) << "closing the popup dismisses the dialog";
    EXPECT_TRUE(processEventsUntil([&] { return host()->openDialogs().isEmpty(); }, 2000));

    auto confirmed = SharedTask<bool>(dialogs.showConfirmation("Delete this profile?", "Delete"));
    render("dialog-confirmation");
    auto* model = host()->openDialogs().front()->property("model").value<QObject*>();
    ASSERT_TRUE(model);
    QMetaObject::invokeMethod(model, "ok");
    EXPECT_TRUE(runTask(confirmed));
}

TEST_F(AppShellTest, SharedDialogsLoad) {
    auto& dialogs = container.notifier(dialogNotifierProvider);
    auto resets = std::make_shared<int>(0);
    auto input = SharedTask<std::optional<QString>>(dialogs.showSettingInput(
        SettingInputOptions<QString>{.title = "Domain strategy",
                                     .initialValue = "o",
                                     .onReset = [resets] { ++*resets; },
                                     .possibleValues = QList<QString>{"auto", "direct", "block"}}));
    auto alert = SharedTask<void>(
        dialogs.showCustomAlertFromErr({"Connection failed", "dial tcp 1.2.3.4:443: timeout"}));
    auto qr = SharedTask<void>(dialogs.showQrCode("socks5://127.0.0.1:2334", "127.0.0.1:2334"));
    auto picker = SharedTask<std::optional<QString>>(dialogs.showSettingPicker<QString>(
        "Theme mode", "light", {"system", "light", "black"}, [](const QString& s) { return s; }));
    ASSERT_EQ(host()->openDialogs().size(), 4);
    for (auto* popup : host()->openDialogs()) {
        EXPECT_TRUE(processEventsUntil([&] { return popup->property("opened").toBool(); }, 2000));
    }
    render("dialogs-stacked");
    for (auto* popup : host()->openDialogs()) {
        QMetaObject::invokeMethod(popup, "close");
    }
    EXPECT_EQ(runTask(input), std::nullopt);
    EXPECT_TRUE(runTask(alert));
    EXPECT_TRUE(runTask(qr));
    EXPECT_EQ(runTask(picker), std::nullopt);
    EXPECT_EQ(*resets, 0);
}

TEST_F(AppShellTest, QrCodeDialogRender) {
    auto qr = SharedTask<void>(container.notifier(dialogNotifierProvider)
                                   .showQrCode("socks5://127.0.0.1:2334", "127.0.0.1:2334"));
    render("dialog-qr-code");
    QObject* popup = host()->openDialogs().front();
    auto* content = popup->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(content);
    auto* item = content->findChild<QQuickItem*>("qrCode");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->property("valid").toBool());
    QMetaObject::invokeMethod(host()->openDialogs().front(), "close");
    EXPECT_TRUE(runTask(qr));
}

}  // namespace
}  // namespace velqor
