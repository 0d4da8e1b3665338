/*
 * Sends key events to an offscreen window and checks what the shortcut layer does with them: paste
 * opens the add-profile sheet, close hides the window, and select presses a focused button.
 * Results are read from three places: the models of the open popups, the call list of the fake
 * window, and properties of the QML items. A modal popup holds shortcuts back, so a test that
 * presses again has to close its sheets first. Any warning captured by the end fails the test.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include "core/preferences/PreferencesStoreProvider.h"
#include "core/router/RootNavKey.h"
#include "core/state/Holders.h"
#include "features/common/widget/AddProfileSheetModel.h"
#include "features/window/data/WindowPreferences.h"
#include "features/window/notifier/WindowNotifierProvider.h"
#include "features/window/notifier/WindowQuitActionsProvider.h"
#include "support/EventLoop.h"
#include "support/FakeClipboard.h"
#include "support/FakeDesktopPlatform.h"
#include "support/FakeDialogPresenter.h"
#include "support/MessageCapture.h"
#include "support/RunTask.h"
#include "support/WindowContentView.h"

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

const QString kLink = QStringLiteral("sing-box://import-remote-profile?url=https://a.example/sub");

// The shortcut layer over a text field, a button and the dialog host, in a
// window offscreen; the platform's clipboard is a fake.
class ShortcutWrapperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fake clipboard is published before the content is loaded, so it is in place when the
        // shortcuts are first used.
        platform.registry.publish<platform::Clipboard>(clipboard);
        ASSERT_TRUE(runTask(container.future(preferencesStoreProvider)));
        runTask(container.future(windowNotifierProvider));
        ASSERT_EQ(content.load(), QString());
        // Shortcuts and keyboard focus need an active window, so no key may be sent before this.
        ASSERT_TRUE(processEventsUntil([&] { return content.view.isActive(); }));
        // Drops the calls made while the window was being set up, so that tests can compare the
        // whole list.
        calls().clear();
    }
    void TearDown() override {
        EXPECT_TRUE(messages.warnings().isEmpty())
            << messages.warnings().join(QLatin1Char('\n')).toStdString();
    }

    QStringList& calls() { return platform.window->calls; }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&content.view, key, modifiers);
        // Handles events the key has queued. Work that takes longer still has to be waited for by
        // the test.
        QCoreApplication::processEvents();
    }
    // The links of the add-profile sheets now open, oldest first.
    QList<std::optional<QString>> sheets() {
        QList<std::optional<QString>> links;
        for (QObject* popup : content.openDialogs()) {
            if (auto* sheet = qobject_cast<AddProfileSheetModel*>(
                    popup->property("model").value<QObject*>())) {
                links << sheet->url();
            }
        }
        return links;
    }
    // Dismisses the open sheets and waits until they have left the window
    // (a modal popup on its way out still holds the shortcuts back).
    void closeSheets() {
        // A popup may be deleted while it closes. QPointer then turns null, so the wait below does
        // not touch a dead object.
        QList<QPointer<QObject>> popups;
        for (QObject* popup : content.openDialogs()) {
            popups << popup;
            if (auto* model =
                    qobject_cast<DialogModel*>(popup->property("model").value<QObject*>())) {
                model->dismiss();
            }
        }
        // Leaving the list of open dialogs is not enough: each popup must also be gone or
        // invisible, or the next key press could be swallowed.
        ASSERT_TRUE(processEventsUntil([&] {
            for (const auto& popup : popups) {
                if (popup && popup->property("visible").toBool()) {
                    return false;
                }
            }
            return content.openDialogs().isEmpty();
        }));
    }

    // Declared first, so that it exists before the container and the view are built.
    testing::MessageCapture messages;
    testing::FakeDesktopPlatform platform;
    std::shared_ptr<testing::FakeClipboard> clipboard = std::make_shared<testing::FakeClipboard>();
    ProviderContainer container{
        {platform.override(), windowQuitActionsProvider.overrideWithValue(WindowQuitActions{})}};
    // Declared after the container because it is built from it, and so also destroyed before it.
    testing::WindowContentView content{container};
};

TEST_F(ShortcutWrapperTest, PasteOpensTheAddProfileSheetWithTheClipboardText) {
    // The expected link is always a set optional. With no clipboard text the sheet must therefore
    // hold an empty string and not std::nullopt, the same as for empty text.
    const struct {
        const char* what;
        std::optional<QString> clipboard;
        QString link;
    } cases[] = {
        {"a profile link", kLink, kLink},
        {"no text on the clipboard", std::nullopt, QString()},
        {"empty text", QString(), QString()},
    };
    for (const auto& c : cases) {
        clipboard->content = c.clipboard;
        press(Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(processEventsUntil([&] { return !sheets().isEmpty(); })) << c.what;
        EXPECT_EQ(sheets(), (QList<std::optional<QString>>{c.link})) << c.what;
        closeSheets();
    }
}

TEST_F(ShortcutWrapperTest, AHeldPasteRepeats) {
    // Window content that opens no popup: a modal sheet would hold the
    // repeated key back.
    testing::FakeDialogPresenter presenter;
    // From here on sheets go to the presenter, which records them and opens no popup in the
    // window.
    container.notifier(rootNavKeyProvider).setCurrentElement(&presenter);
    clipboard->content = kLink;
    // QTest::keyClick sends a press and a release and cannot hold a key. The last argument marks
    // auto-repeat: false for the first press, true for the second, false for the release.
    qt_handleKeyEvent(&content.view, QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier,
                      QStringLiteral("\x16"), false);
    qt_handleKeyEvent(&content.view, QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier,
                      QStringLiteral("\x16"), true);
    qt_handleKeyEvent(&content.view, QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier,
                      QStringLiteral("\x16"), false);
    // The repeat reaches the sheet the first press opened: one sheet at a
    // time, holding the link.
    ASSERT_TRUE(processEventsUntil([&] { return presenter.shown.size() == 1; }));
    for (const auto& shown : presenter.shown) {
        auto* sheet = dynamic_cast<AddProfileSheetModel*>(shown.get());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->url(), kLink);
        sheet->dismiss();
    }
}

TEST_F(ShortcutWrapperTest, AFocusedTextFieldPastesIntoItselfAndNothingOpens) {
    clipboard->content = kLink;
    // Two clipboards with different texts: the field pastes from Qt's own, the shortcut reads the
    // fake. The text that turns up in the field tells which of them handled the key.
    QGuiApplication::clipboard()->setText(QStringLiteral("typed elsewhere"));
    auto* field = content.item(QStringLiteral("textField"));
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->property("text").toString(), "typed elsewhere");
    // The condition is never true, so this runs the event loop for the full 50 ms and gives an
    // unwanted sheet time to appear.
    processEventsUntil([] { return false; }, 50);
    EXPECT_TRUE(content.openDialogs().isEmpty());
}

TEST_F(ShortcutWrapperTest, PasteBeforeAnyContentDoesNothing) {
    clipboard->content = kLink;
    // Without a current element there is no window content to show a sheet in.
    container.notifier(rootNavKeyProvider).setCurrentElement(nullptr);
    press(Qt::Key_V, Qt::ControlModifier);
    processEventsUntil([] { return false; }, 50);
    EXPECT_TRUE(content.openDialogs().isEmpty());
}

TEST_F(ShortcutWrapperTest, CloseWindowHidesWhateverTheCloseActionSays) {
    for (const auto action : {ActionsAtClosing::exit, ActionsAtClosing::ask}) {
        // Both stored actions would do something other than hide if the shortcut followed them:
        // exit would destroy the window and ask would open a dialog.
        runTask(container.notifier(WindowPreferences::actionAtClose).update(action));
        // Clears the previous pass as well, so the exact comparison below sees this key press
        // only.
        calls().clear();
        press(Qt::Key_W, Qt::ControlModifier);
        ASSERT_TRUE(processEventsUntil([&] { return calls().contains("hide"); }))
            << static_cast<int>(action);
        EXPECT_EQ(calls(), QStringList({"hide", "skipTaskbar true"}));
        EXPECT_FALSE(platform.window->destroyed);
        EXPECT_TRUE(content.openDialogs().isEmpty()) << "never asks";
    }
}

TEST_F(ShortcutWrapperTest, TheSettingsCombinationIsTakenAndDoesNothing) {
    // Finding the shortcut and its key text first proves that the combination is bound. Otherwise
    // the checks for no effect would also pass if it did not exist.
    auto* shortcut = testing::findObject(content.view.rootObject(), "openSettingsShortcut");
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->property("nativeText").toString(), "Ctrl+,");
    press(Qt::Key_Comma, Qt::ControlModifier);
    processEventsUntil([] { return false; }, 50);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_TRUE(content.openDialogs().isEmpty());
}

TEST_F(ShortcutWrapperTest, SelectPressesTheFocusedButtonOnly) {
    auto* button = content.item(QStringLiteral("button"));
    auto* field = content.item(QStringLiteral("textField"));
    ASSERT_NE(button, nullptr);
    button->forceActiveFocus();
    press(Qt::Key_Select);
    EXPECT_EQ(button->property("presses").toInt(), 1);
    // A second press has to count again, 1 to 2, which shows that the button is released after
    // each one.
    press(Qt::Key_Select);
    EXPECT_EQ(button->property("presses").toInt(), 2);

    // With the focus on the field the count stays at 2, and the key leaves no text behind either.
    field->forceActiveFocus();
    press(Qt::Key_Select);
    EXPECT_EQ(button->property("presses").toInt(), 2);
    EXPECT_EQ(field->property("text").toString(), QString());
}

}  // namespace
}  // namespace velqor
