/*
 * Runs the app's QML shell in a window and checks what it shows as the router and the dialog
 * notifier are driven. The fixture loads the shell over a provider container, a fake clock and a
 * message capture; tests then change routes or open dialogs, settle the window and look items up
 * by object name. Scheduled work runs on the fake clock, so a test reaches a page retry by
 * advancing it instead of waiting. Warnings left in the capture fail the test at teardown. A plain
 * test at the end checks the retry delays.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <memory>

#include "core/localization/Strings.h"
#include "core/router/AppRouterProvider.h"
#include "core/router/PageLoadRetry.h"
#include "core/router/PageRegistry.h"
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
        // Taking the address makes the test binary link the code that defines the entry point; the
        // function itself is not called here.
        ASSERT_NE(reinterpret_cast<void*>(&velqorAppMain), nullptr);
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        // The container, the strings and the theme go into the engine before setSource, because
        // bindings are evaluated while the shell loads. A name set later would be undefined at
        // that moment and could leave a warning, which TearDown turns into a failure.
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
        // Without the variable this returns before settling, so a test cannot count on render() to
        // move the clock; it has to settle by itself where a later check depends on it.
        if (dir.isEmpty()) {
            return;
        }
        QDir().mkpath(dir);
        settle();
        EXPECT_TRUE(view.grabWindow().save(dir + "/" + name + ".png"));
    }

    // Declared ahead of the container, which is given a pointer to it: members are destroyed in
    // reverse order, so the container goes first.
    FakeTimerScheduler clock;
    ProviderContainer container{{routerIsMobileProvider.overrideWithValue(false),
                                 routerHasAnyProfileProvider.overrideWithValue(true)},
                                {},
                                &clock};
    // Every QML warning the shell writes while a test runs fails it.
    testing::MessageCapture messages;
    // The view's root context is given bare pointers to the strings and the theme. The view is the
    // last member and so is destroyed first, while both still exist.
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

    // Unlike the push above, this moves to another branch. The general route lies under settings,
    // so both pages are built.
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

    // The dialog is in the host's list as soon as the call returns, so the list is read without
    // running the event loop; the answer comes later through the task.
    auto dismissed = SharedTask<bool>(dialogs.showConfirmation("Delete this profile?", "Delete"));
    ASSERT_EQ(host()->openDialogs().size(), 1);
    QObject* popup = host()->openDialogs().front();
    // A popup's opened property turns true once its enter transition has finished, so the close
    // below starts from a fully open dialog.
    EXPECT_TRUE(processEventsUntil([&] { return popup->property("opened").toBool(); }, 2000));
    QMetaObject::invokeMethod(popup, "close");
    EXPECT_FALSE(runTask(dismissed)) << "closing the popup dismisses the dialog";
    // The answer can arrive before the popup has left the host's list. The list must be empty
    // before the next dialog opens, since front() below has to be the new one.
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
    // Closing counts as no choice: the two dialogs that return a value give nullopt, although they
    // started with "o" and "light", and the two without a value just finish. Closing must not run
    // onReset either.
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

// Hands the engine a file of the test's in place of one page's QML.
class PageFileStandIn : public QQmlAbstractUrlInterceptor {
  public:
    // Registers itself here and unregisters in the destructor. The engine does not own an
    // interceptor and has to outlive it; in the test below this object is a local, while the
    // engine belongs to the fixture's view.
    PageFileStandIn(QQmlEngine& engine, QUrl page, QUrl standIn)
        : engine_(engine), page_(std::move(page)), standIn_(std::move(standIn)) {
        engine_.addUrlInterceptor(this);
    }
    ~PageFileStandIn() override { engine_.removeUrlInterceptor(this); }
    QUrl intercept(const QUrl& url, DataType type) override {
        // Swaps just the one page's URL, and just when it is requested as a QML file. Other
        // requests pass through unchanged, so the shell's remaining pages load as usual.
        return type == QmlFile && url == page_ ? standIn_ : url;
    }

  private:
    QQmlEngine& engine_;
    QUrl page_;
    QUrl standIn_;
};

// A page whose component cannot be built (here: its file imports a module
// that cannot be read, as when the process has run out of descriptors)
// shows a small error instead of a blank surface while the rest of the
// window goes on. Once the cause is gone the page is built by itself a
// little later: the engine keeps the failure until its component cache is
// emptied, so a new frame for the same page still fails at first.
TEST_F(AppShellTest, APageThatCannotBeBuiltShowsAnErrorAndIsBuiltAgainLater) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("ProxiesStandIn.qml"));
    // Truncating keeps the path while the content changes, so the page has the same URL when it
    // fails and when it can be built.
    const auto write = [&](const QByteArray& text) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
    };
    PageFileStandIn standIn(*view.engine(),
                            PageRegistry::pageUrl(QStringLiteral("ProxiesOverviewPage")),
                            QUrl::fromLocalFile(file));
    const auto shown = [&](const char* name) {
        auto* item = find<QQuickItem>(QString::fromLatin1(name));
        return item != nullptr && item->isVisible();
    };
    // A frame exists even when its page could not be built; its page property is null then.
    const auto pageOf = [&](const char* frame) {
        auto* item = find<QQuickItem>(QString::fromLatin1(frame));
        return item ? item->property("page").value<QQuickItem*>() : nullptr;
    };
    // The error of the proxies page's frame.
    const auto error = [&] {
        // Looking inside this frame alone keeps an error item of another page from being counted.
        auto* frame = find<QQuickItem>("page:proxies");
        auto* item = frame ? testing::findObject<QQuickItem>(frame, QStringLiteral("pageLoadError"))
                           : nullptr;
        return item != nullptr && item->isVisible();
    };

    write("import QtQuick\nimport Velqor.Unreadable.Module\nItem {}\n");
    router().pushNamed("proxies");
    settle();
    ASSERT_TRUE(find<QQuickItem>("page:proxies"));
    EXPECT_EQ(pageOf("page:proxies"), nullptr);
    EXPECT_TRUE(error());
    render("shell-page-load-error");

    // The window goes on: home, and the page again, whose file can be read
    // now but which the engine still holds as failed.
    router().pop();
    settle();
    EXPECT_EQ(router().location(), "/home");
    EXPECT_TRUE(shown("homePage"));
    write("import QtQuick\nItem { objectName: \"proxiesStandIn\"; property var entry }\n");
    router().pushNamed("proxies");
    settle();
    EXPECT_TRUE(error());
    EXPECT_EQ(pageOf("page:proxies"), nullptr);

    // One failure means a delay of two seconds, as the table in the next test shows. The fake
    // clock jumps there at once, and settle() lets the rebuilt page appear.
    clock.advance(PageLoadRetry::delayAfter(1));
    settle();
    ASSERT_NE(pageOf("page:proxies"), nullptr);
    EXPECT_TRUE(shown("proxiesStandIn"));
    EXPECT_FALSE(error());
    EXPECT_TRUE(pageOf("page:home")) << "the pages built before go on";
    // The engine's own warnings are those of the unreadable import alone.
    for (const QString& warning : messages.warnings()) {
        EXPECT_TRUE(warning.contains(QStringLiteral("Velqor.Unreadable.Module")))
            << warning.toStdString();
    }
    // TearDown fails on leftover warnings, so the expected ones, checked just above, are removed
    // here.
    messages.clear();
}

TEST(PageLoadRetry, WaitsLongerAfterEachFailureUpToHalfAMinute) {
    using std::chrono::seconds;
    // Delays double from 2 to 16 seconds; the fifth would be 32 and is held at 30. The case of 50
    // shows that the limit holds far out, where 2 to the 50th would no longer fit in a 32-bit int.
    const std::pair<int, seconds> cases[] = {
        {1, seconds(2)},  {2, seconds(4)},  {3, seconds(8)},   {4, seconds(16)},
        {5, seconds(30)}, {6, seconds(30)}, {50, seconds(30)},
    };
    for (const auto& [failures, delay] : cases) {
        EXPECT_EQ(PageLoadRetry::delayAfter(failures), delay) << failures;
    }
}

}  // namespace
}  // namespace velqor
