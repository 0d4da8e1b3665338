/*
 * Drives the closing dialog with mouse and key events and checks what each way out does to the
 * window, the tray and the stored closing action. A test starts a close through the wrapper, keeps
 * the task that stays pending while the dialog is open, acts on the dialog in the content view and
 * then runs the task to its end. The preferences and the window notifier must be ready before the
 * wrapper is made, and the content must be loaded before a close can open a dialog. The fake
 * platform records the window calls.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "core/preferences/PreferencesStoreProvider.h"
#include "core/router/RootNavKey.h"
#include "core/state/Holders.h"
#include "features/common/widget/WindowClosingDialogModel.h"
#include "features/window/data/WindowPreferences.h"
#include "features/window/notifier/WindowNotifierProvider.h"
#include "features/window/notifier/WindowQuitActionsProvider.h"
#include "features/window/widget/WindowWrapper.h"
#include "support/EventLoop.h"
#include "support/FakeDesktopPlatform.h"
#include "support/MessageCapture.h"
#include "support/RunTask.h"
#include "support/WindowContentView.h"

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

// A close request with "ask", in a window offscreen: the wrapper opens the
// real dialog on the dialog host.
class WindowClosingDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(runTask(container.future(preferencesStoreProvider)));
        runTask(container.future(windowNotifierProvider));
        // The callback tells the wrapper whether there is content to show a dialog on. It has to
        // be true by the time a test asks to close, since the wrapper hides the window without
        // asking while it is false; the assertion after loading makes sure of that.
        wrapper = std::make_unique<WindowWrapper>(
            container, [this] { return container.notifier(rootNavKeyProvider).hasElement(); });
        ASSERT_EQ(content.load(), QString());
        ASSERT_TRUE(container.notifier(rootNavKeyProvider).hasElement());
        // Start-up has logged its own window calls by now. Dropping them lets a test read an empty
        // list as "nothing was done to the window".
        calls().clear();
    }
    // A collected warning fails the test even if its other expectations held. This runs before the
    // members are destroyed, so warnings from their destructors are not covered.
    void TearDown() override { EXPECT_EQ(messages.warnings(), QStringList()); }

    QStringList& calls() { return platform.window->calls; }
    ActionsAtClosing stored() { return container.read(WindowPreferences::actionAtClose); }

    // Asks to close; waits until the dialog is open and has come in.
    SharedTask<void> requestClose() {
        SharedTask<void> closing(wrapper->handleClose());
        // Being listed as open is not enough: a popup's opened property turns true once its enter
        // transition has finished, and a click sent earlier could miss an item that is still
        // moving. EXPECT is used because ASSERT cannot return from a function that has a result.
        EXPECT_TRUE(processEventsUntil([&] {
            const auto open = content.openDialogs();
            return !open.isEmpty() && open.back()->property("opened").toBool();
        }));
        return closing;
    }
    WindowClosingDialogModel* model() { return content.lastModel<WindowClosingDialogModel>(); }
    // Searches the content and the footer of the open dialogs, as the footer is not part of
    // contentItem, and keeps the first item with that name. The click goes to the item's centre in
    // scene coordinates: a 100 by 40 item is hit at its own (50, 20).
    void click(const QString& name) {
        QQuickItem* target = nullptr;
        for (QObject* popup : content.openDialogs()) {
            auto* item = popup->property("contentItem").value<QQuickItem*>();
            auto* footer = popup->property("footer").value<QQuickItem*>();
            for (QQuickItem* root : {item, footer}) {
                if (!target) {
                    target = testing::findObject<QQuickItem>(root, name);
                }
            }
        }
        // A failure here leaves click but not the calling test, which goes on to its next line.
        ASSERT_NE(target, nullptr) << name.toStdString();
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&content.view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // The order of these members matters. The capture comes first so that it sees warnings from
    // building the others, and destruction runs backwards, so the wrapper goes before the content,
    // the container and the platform it works with.
    testing::MessageCapture messages;
    testing::FakeDesktopPlatform platform;
    ProviderContainer container{
        {platform.override(), windowQuitActionsProvider.overrideWithValue(WindowQuitActions{})}};
    testing::WindowContentView content{container};
    std::unique_ptr<WindowWrapper> wrapper;
};

TEST_F(WindowClosingDialogTest, AskOpensOneDialogAndEscapeClosesItStoringNothing) {
    auto closing = requestClose();
    ASSERT_NE(model(), nullptr);
    EXPECT_EQ(content.openDialogs().back()->property("titleText").toString(),
              "Hide or exit the application?");
    EXPECT_TRUE(wrapper->closingDialogShown());
    // This has to finish while the first dialog is still open, so a repeated request returns by
    // itself and does not wait for an answer.
    runTask(wrapper->handleClose());  // a second request while it is open
    EXPECT_EQ(content.openDialogs().size(), 1);

    // The box is ticked before Escape so that the stored value can show that a tick without a
    // choice is dropped.
    click(QStringLiteral("rememberRow"));
    EXPECT_TRUE(model()->remember());
    QTest::keyClick(&content.view, Qt::Key_Escape);
    runTask(closing);
    EXPECT_FALSE(wrapper->closingDialogShown());
    // The dialog can stay in the open list for a while after the closing task has ended, so its
    // removal is waited for.
    EXPECT_TRUE(processEventsUntil([&] { return content.openDialogs().isEmpty(); }));
    EXPECT_EQ(stored(), ActionsAtClosing::ask);
    EXPECT_TRUE(calls().isEmpty()) << "neither hidden nor quit";

    auto again = requestClose();
    EXPECT_FALSE(model()->remember()) << "unticked at every opening";
    click(QStringLiteral("rememberBox"));
    EXPECT_TRUE(model()->remember());
    click(QStringLiteral("rememberBox"));
    EXPECT_FALSE(model()->remember()) << "the box flips it back";
    // No button was clicked in this round, so the dialog has to be dismissed for the pending close
    // to finish.
    model()->dismiss();
    runTask(again);
}

TEST_F(WindowClosingDialogTest, TickedHideStoresHideAndTheNextCloseHidesWithoutAsking) {
    auto closing = requestClose();
    click(QStringLiteral("rememberRow"));
    click(QStringLiteral("hideButton"));
    runTask(closing);
    // The stored value and the hide call are waited for one by one, as the end of the closing task
    // is not taken as proof of either.
    ASSERT_TRUE(processEventsUntil([&] { return stored() == ActionsAtClosing::hide; }));
    ASSERT_TRUE(processEventsUntil([&] { return calls().contains("hide"); }));
    EXPECT_FALSE(platform.window->destroyed);

    calls().clear();
    // With hide stored, the same request goes straight to the window. The exact list shows that
    // nothing else is called on the way.
    runTask(wrapper->handleClose());
    EXPECT_EQ(calls(), QStringList({"hide", "skipTaskbar true"}));
    EXPECT_TRUE(processEventsUntil([&] { return content.openDialogs().isEmpty(); }));
}

TEST_F(WindowClosingDialogTest, UntickedHideOnlyHides) {
    auto closing = requestClose();
    click(QStringLiteral("hideButton"));
    runTask(closing);
    ASSERT_TRUE(processEventsUntil([&] { return calls().contains("hide"); }));
    EXPECT_EQ(stored(), ActionsAtClosing::ask);
}

TEST_F(WindowClosingDialogTest, TickedCloseStoresExitAndQuitsWithTheDialogStillOpen) {
    auto closing = requestClose();
    click(QStringLiteral("rememberBox"));
    click(QStringLiteral("closeButton"));
    ASSERT_TRUE(processEventsUntil([&] { return platform.window->destroyed; }));
    ASSERT_TRUE(processEventsUntil([&] { return stored() == ActionsAtClosing::exit; }));
    EXPECT_EQ(platform.tray->destroyCalls, 1);
    // Quitting does not end the close request: its task is still pending after the window is
    // destroyed, so the test dismisses the dialog by hand to let the task finish.
    EXPECT_FALSE(closing.isReady()) << "the dialog is not closed first";
    model()->dismiss();
    runTask(closing);
}

}  // namespace
}  // namespace velqor
