/*
 * Drives a JsonEditor in a real window with synthetic clicks and keys, then checks the
 * JsonEditorModel behind it. show() builds model, engine, scene and window afresh; the tests then
 * find items by object name and by the path text of their row. Clicks and keys pass through the Qt
 * event loop, so results are awaited with processEventsUntil, while the model's own delays run on
 * a timer scheduler that the test advances by hand. Edits reach `document()` first and the
 * `reports` list after such an advance. Each test ends by checking that no warning was logged.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "core/localization/AppLocale.h"
#include "core/theme/AppTheme.h"
#include "core/theme/ThemeController.h"
#include "features/profile/widget/json_editor/JsonEditorModel.h"
#include "platform/host/HostContext.h"
#include "support/EventLoop.h"
#include "support/FakeClipboard.h"
#include "support/FakeTimerScheduler.h"
#include "support/MessageCapture.h"
#include "support/RenderForPeople.h"
#include "support/StillWindow.h"

// Declared here just so that its address can be taken; the tests never call it. The reference
// makes the test binary depend on the code that defines it.
extern "C" int velqorAppMain(velqor::platform::HostContext*);

using namespace velqor;
using velqor::testing::processEventsUntil;
using Json = nlohmann::ordered_json;
using ms = std::chrono::milliseconds;

namespace {

// Tests address entries by position, so the order matters: index 1 is the trojan outbound that
// gets edited, and a new outbound lands at index 3. The password is a string made of digits, which
// shows whether an edit turns it into a number. "fingerprint" occurs once, deep inside the first
// outbound, so a search for it has one hit.
const char* const kDocument = R"({
  "outbounds": [
    {"type": "vless", "tag": "proxy", "server": "a.example.com", "server_port": 443,
     "uuid": "6e1c8a4f-93d2-4b7e-8c05-d2a9f61b3e70", "flow": "xtls-rprx-vision",
     "tls": {"enabled": true, "server_name": "a.example.com",
             "utls": {"enabled": true, "fingerprint": "chrome"}}},
    {"type": "trojan", "tag": "backup", "server": "b.example.com", "server_port": 443,
     "password": "123456"},
    {"type": "direct", "tag": "direct"}
  ],
  "endpoints": [{"type": "warp", "tag": "warp"}]
})";

// The editor in a window of its own, inside a scene whose direction the test
// chooses. With VELQOR_RENDER_DIR set, render() also saves the window there.
class JsonEditorViewTest : public ::testing::Test {
  protected:
    // Uses the address of velqorAppMain, so that the reference to it is not left without a use.
    JsonEditorViewTest() { EXPECT_NE(reinterpret_cast<void*>(&velqorAppMain), nullptr); }

    // Tears down from the user to the used: the scene's bindings read the engine's context, and
    // that context holds a plain pointer to the editor. Releasing the editor first would leave
    // live bindings on a deleted object. The global direction and locale are put back last, when
    // no scene is left to react to them.
    ~JsonEditorViewTest() override {
        scene.reset();
        window.reset();
        engine.reset();
        editor.reset();
        // Back to following the installed translators, as the application
        // does: a fixed direction would outlive this test.
        QGuiApplication::setLayoutDirection(Qt::LayoutDirectionAuto);
        // The default locale is global to the process as well, and the Arabic test changes it.
        QLocale::setDefault(QLocale(QLocale::English));
    }

    // Can be called repeatedly in one test, as the rendering test does for each look: it drops the
    // previous scene in the destructor's order, empties `reports` and starts again from kDocument.
    // Pointers to items or to the editor from an earlier call are dead afterwards. A failed ASSERT
    // in here ends this method but not the test that called it.
    void show(AppThemeMode mode = AppThemeMode::light, AppLocale locale = AppLocale::en,
              bool rightToLeft = false) {
        scene.reset();
        window.reset();
        engine.reset();
        editor.reset();
        reports.clear();
        // The callback keeps a copy of each value the editor reports, so a test can check both how
        // many reports came and what they held. It captures the fixture, which outlives the
        // editor.
        editor = std::make_unique<JsonEditorModel>(
            QString::fromUtf8(kDocument),
            [this](const Json& value) {
                reports.push_back(value);
                return true;
            },
            timers, clipboard);
        // Applied before the scene exists, so its first bindings already read the wanted colours
        // and mode.
        theme.apply(AppTheme::of(mode, locale), false);
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Both names must be in the root context before create(), because the scene's bindings
        // look them up while it is being built. The context takes no ownership: the fixture keeps
        // `theme` and `editor` alive for as long as the engine.
        engine->rootContext()->setContextProperty(QStringLiteral("Theme"), &theme);
        engine->rootContext()->setContextProperty(QStringLiteral("jsonEditorModel"), editor.get());
        QQmlComponent component(engine.get());
        // The scene is put together as text so that the mirroring flag can be written in as a
        // literal. childrenInherit hands the mirroring down to the JsonEditor, as a right to left
        // page around it would.
        component.setData(QByteArray(R"(
            import QtQuick
            import QtQuick.Controls
            import QtQuick.Controls.Material
            import Velqor.App
            Rectangle {
                color: Theme.pageBackground
                Material.theme: Theme.dark ? Material.Dark : Material.Light
                Material.primary: Theme.colors.primary
                Material.accent: Theme.colors.primary
                Material.background: Theme.pageBackground
                Material.foreground: Theme.colors.onBackground
                LayoutMirroring.enabled: )") +
                              (rightToLeft ? "true" : "false") + R"(
                LayoutMirroring.childrenInherit: true
                JsonEditor {
                    anchors.fill: parent
                    anchors.margins: 8
                    editor: jsonEditorModel
                }
            })",
                          QUrl(QStringLiteral("qrc:/JsonEditorViewTest.qml")));
        // The caller owns what create() returns, so `scene` takes it; the component itself may go
        // at the end of this method. A compile error, or a root that is not an item, leaves
        // `scene` null, and the next line prints the reason.
        scene.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_NE(scene, nullptr) << component.errorString().toStdString();
        window = std::make_unique<QQuickWindow>();
        window->resize(720, 560);
        // This sets the visual parent and not the owner: the window draws the scene, while the
        // unique_ptr still deletes it.
        scene->setParentItem(window->contentItem());
        scene->setSize(QSizeF(720, 560));
        // The order counts: a window has to be exposed before it can be activated, and an item has
        // active focus only in an active window, which the editing tests rely on. Waiting for the
        // window to settle last keeps taps from aiming at items still on the move. On failure the
        // items still moving are printed.
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(velqor::testing::settleWindow(*window))
            << velqor::testing::movingIn(*window).join(QStringLiteral(", ")).toStdString();
    }

    // Every item below `from` in the visual tree named `name` (list view
    // delegates and popups are not QObject children of the scene).
    static QList<QQuickItem*> all(QQuickItem* from, const char* name) {
        // Depth first, each match before the matches below it, so the callers that take first()
        // get the earliest one in tree order. `from` itself is not tested.
        QList<QQuickItem*> out;
        for (auto* child : from->childItems()) {
            if (child->objectName() == QLatin1String(name)) {
                out << child;
            }
            out << all(child, name);
        }
        return out;
    }

    // Hidden items are found too, so a result says that the item exists and not that it shows;
    // tests that care ask isVisible() as well.
    QQuickItem* named(const char* name) {
        const auto found = all(window->contentItem(), name);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Walks the tree anew on each call, because a list view creates and destroys its rows as
    // branches open, close or scroll. Null means that no row with this path exists at the moment,
    // for example because its parent is collapsed.
    QQuickItem* rowItem(const char* pathText) {
        for (auto* item : all(window->contentItem(), "jsonEditorRow")) {
            if (item->property("pathText").toString() == QString::fromLatin1(pathText)) {
                return item;
            }
        }
        return nullptr;
    }

    // The same object names recur in each row, so the search starts from the row with the given
    // path. It returns null when either the row or the part is missing, which lets tests poll for
    // a value turning into an input and back.
    QQuickItem* inRow(const char* pathText, const char* name) {
        auto* row = rowItem(pathText);
        if (row == nullptr) {
            return nullptr;
        }
        const auto found = all(row, name);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Clicks at the item's centre in scene coordinates, as a user would. The event goes to
    // whatever lies at that point, so the item must be in view, uncovered and at rest.
    void tap(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        const auto centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Shows the editor and opens the second outbound; true once its "tag"
    // value shows.
    bool showWithSecondOutboundOpen() {
        // The row has to be awaited even after the window has settled. Its toggle then opens the
        // branch, and the "tag" value is the sign that the child rows exist.
        show();
        if (!processEventsUntil([&] { return rowItem("[config, outbounds, 1]") != nullptr; })) {
            return false;
        }
        tap(inRow("[config, outbounds, 1]", "jsonEditorToggle"));
        return processEventsUntil(
            [&] { return inRow("[config, outbounds, 1, tag]", "jsonEditorValue") != nullptr; });
    }

    // Taps the value at `pathText`; its input once that holds the focus.
    QQuickItem* editValue(const char* pathText) {
        // A tap swaps the value text for an input field. That field is looked up again on each
        // round and accepted once it has active focus, since keys sent earlier would go elsewhere.
        // The result of the wait is not needed: the return line checks the same condition and
        // gives null after a timeout.
        tap(inRow(pathText, "jsonEditorValue"));
        QQuickItem* input = nullptr;
        processEventsUntil([&] {
            input = inRow(pathText, "jsonEditorValueInput");
            return input != nullptr && input->hasActiveFocus();
        });
        return input != nullptr && input->hasActiveFocus() ? input : nullptr;
    }

    void render(const QString& name) { velqor::testing::renderForPeople(*window, name, 500); }

    void expectNoWarnings() {
        EXPECT_TRUE(messages.warnings().isEmpty()) << messages.warnings().join('\n').toStdString();
    }

    // Declared first, so it is built before and destroyed after the other members, and collects
    // messages from the whole life of the scene.
    velqor::testing::MessageCapture messages;
    // Time for the editor passes when a test calls advance(), so a test decides exactly when a
    // delayed report or search takes place.
    velqor::testing::FakeTimerScheduler timers;
    velqor::testing::FakeClipboard clipboard;
    ThemeController theme;
    std::vector<Json> reports;
    // These four are declared from the used to the user, so implicit destruction would follow the
    // same order as the destructor.
    std::unique_ptr<JsonEditorModel> editor;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> scene;
};

TEST_F(JsonEditorViewTest, TappingAValueTypingAndLeavingCommitsIt) {
    ASSERT_TRUE(showWithSecondOutboundOpen());
    auto* input = editValue("[config, outbounds, 1, tag]");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("backup"));
    // The keys go in at the end of the old text, making "backup-2 " with a trailing space. The
    // document is expected to hold "backup-2", so the commit trims the space.
    for (const char key : {'-', '2', ' '}) {
        QTest::keyClick(window.get(), key);
    }
    // Leaving the field for the search field commits it.
    tap(named("jsonEditorSearch"));
    // The document changes as soon as the field is left, without any timer being advanced; just
    // the report waits for that.
    ASSERT_TRUE(processEventsUntil(
        [&] { return editor->document()["outbounds"][1]["tag"] == "backup-2"; }));
    EXPECT_TRUE(processEventsUntil(
        [&] { return inRow("[config, outbounds, 1, tag]", "jsonEditorValue"); }));
    // A field tapped and left unchanged keeps its type.
    ASSERT_NE(editValue("[config, outbounds, 1, password]"), nullptr);
    tap(named("jsonEditorSearch"));
    // The edit has ended once the value shows as text again.
    EXPECT_TRUE(processEventsUntil(
        [&] { return inRow("[config, outbounds, 1, password]", "jsonEditorValue"); }));
    // This comparison holds for a JSON string alone: had the untouched field been read back as the
    // number 123456, it would not be equal.
    EXPECT_EQ(editor->document()["outbounds"][1]["password"], "123456");
    // The changed tag and the untouched password together give a single report, and it arrives
    // once the time has been moved on.
    timers.advance(ms(500));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["outbounds"][1]["tag"], "backup-2");
    expectNoWarnings();
}

TEST_F(JsonEditorViewTest, ReturnEndsTheEditOfAField) {
    ASSERT_TRUE(showWithSecondOutboundOpen());
    ASSERT_NE(editValue("[config, outbounds, 1, tag]"), nullptr);
    // Typed after the existing text, so "backup" becomes "backup2". Return alone commits it here;
    // no other item is tapped.
    QTest::keyClick(window.get(), '2');
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(
        processEventsUntil([&] { return editor->document()["outbounds"][1]["tag"] == "backup2"; }));
    timers.advance(ms(500));
    EXPECT_EQ(reports.size(), 1u);
    expectNoWarnings();
}

// The menu closes with an animation; the key field of the member it added
// must still hold the focus afterwards, so that typing names the member.
TEST_F(JsonEditorViewTest, AMemberAddedFromTheMenuKeepsItsKeyFocused) {
    ASSERT_TRUE(showWithSecondOutboundOpen());
    tap(inRow("[config, outbounds, 1]", "jsonEditorOptions"));
    QQuickItem* boolean = nullptr;
    // Menu entries can exist while hidden, so the text alone is not enough: the visible "Boolean"
    // is the one in the menu just opened.
    ASSERT_TRUE(processEventsUntil([&] {
        for (auto* item : all(window->contentItem(), "jsonEditorMenuItem")) {
            if (item->isVisible() &&
                item->property("text").toString() == QStringLiteral("Boolean")) {
                boolean = item;
            }
        }
        return boolean != nullptr;
    }));
    // A menu still opening takes no tap.
    auto* menu = boolean->property("menu").value<QObject*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return menu->property("opened").toBool(); }));
    tap(boolean);
    // Past the menu's closing animation: the menu hidden and the new key's
    // field in place (the entry is handed on once the menu has closed).
    QQuickItem* input = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        input = inRow("[config, outbounds, 1, new_key_added]", "jsonEditorKeyInput");
        return input != nullptr && !menu->property("visible").toBool();
    })) << "menu visible: "
        << menu->property("visible").toBool();
    ASSERT_TRUE(velqor::testing::settleWindow(*window))
        << velqor::testing::movingIn(*window).join(QStringLiteral(", ")).toStdString();
    // Fetched again because the row may have been rebuilt while the window settled, and the
    // earlier pointer would then be stale.
    input = inRow("[config, outbounds, 1, new_key_added]", "jsonEditorKeyInput");
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->hasActiveFocus());
    // The member must end up named exactly "udp". That works if the provisional name is selected
    // when the field takes the focus, so that the first key replaces it instead of adding to it.
    for (const char key : {'u', 'd', 'p'}) {
        QTest::keyClick(window.get(), key);
    }
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(
        processEventsUntil([&] { return editor->document()["outbounds"][1].contains("udp"); }));
    // A new Boolean member starts as false, and renaming its key keeps that value.
    EXPECT_EQ(editor->document()["outbounds"][1]["udp"], false);
    expectNoWarnings();
}

TEST_F(JsonEditorViewTest, MenusAndToolbarReachTheModel) {
    show();
    tap(named("jsonEditorExpandAll"));
    ASSERT_TRUE(processEventsUntil([&] { return rowItem("[config, outbounds, 0, tls]"); }));
    // The options of the array offer outbound types, where those of an object offer member types
    // such as "Boolean". Choosing "vless" takes the list from three entries to four, with the new
    // one at index 3 and a tag made from its type.
    tap(inRow("[config, outbounds]", "jsonEditorOptions"));
    QList<QQuickItem*> items;
    ASSERT_TRUE(processEventsUntil([&] {
        items.clear();
        for (auto* item : all(window->contentItem(), "jsonEditorMenuItem")) {
            if (item->isVisible() && item->property("text").toString() == QStringLiteral("vless")) {
                items << item;
            }
        }
        return !items.isEmpty();
    }));
    tap(items.first());
    ASSERT_TRUE(processEventsUntil([&] { return editor->document()["outbounds"].size() == 4; }));
    EXPECT_EQ(editor->document()["outbounds"][3]["tag"], "vless-out");

    tap(named("jsonEditorCopy"));
    ASSERT_TRUE(clipboard.content);

    // The icon buttons are named by their tool tips; "Format" by its own
    // text, which a tool tip would only repeat.
    editor->setView(QStringLiteral("text"));
    ASSERT_TRUE(processEventsUntil([&] { return named("jsonEditorFormat")->isVisible(); }));
    auto* format = named("jsonEditorFormat");
    EXPECT_EQ(format->property("text").toString(), QStringLiteral("Format"));
    // ToolTip is an attached property, which QObject::property() cannot reach. QQmlProperty needs
    // the item's context to resolve the type name through the imports there.
    EXPECT_EQ(
        QQmlProperty(format, QStringLiteral("ToolTip.text"), qmlContext(format)).read().toString(),
        QString());
    expectNoWarnings();
}

TEST_F(JsonEditorViewTest, StaysLeftToRightUnderArabic) {
    // Direction, default locale and inherited mirroring are all set against the editor before it
    // is built. The destructor puts the two global ones back.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QLocale::setDefault(QLocale(QLocale::Arabic));
    show(AppThemeMode::light, AppLocale::en, true);
    auto* viewButton = named("jsonEditorViewButton");
    auto* copy = named("jsonEditorCopy");
    ASSERT_NE(viewButton, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(viewButton->property("mirrored").toBool());
    // Positions are compared in scene coordinates, because `mirrored` alone would not show a row
    // laid out in reverse. The view button stays left of the copy button, and in a tree row the
    // options stay left of the toggle.
    EXPECT_LT(viewButton->mapToScene({0, 0}).x(), copy->mapToScene({0, 0}).x());
    auto* toggle = inRow("[config, outbounds]", "jsonEditorToggle");
    auto* options = inRow("[config, outbounds]", "jsonEditorOptions");
    ASSERT_NE(toggle, nullptr);
    EXPECT_LT(options->mapToScene({0, 0}).x(), toggle->mapToScene({0, 0}).x());

    tap(viewButton);
    QList<QQuickItem*> items;
    // The view menu is a popup with two entries. Waiting for exactly two visible ones also makes
    // sure that no other menu's entries are in the list.
    ASSERT_TRUE(processEventsUntil([&] {
        items.clear();
        for (auto* item : all(window->contentItem(), "jsonEditorMenuItem")) {
            if (item->isVisible()) {
                items << item;
            }
        }
        return items.size() == 2;
    }));
    for (auto* item : items) {
        EXPECT_FALSE(item->property("mirrored").toBool());
    }
    expectNoWarnings();
}

// Renders for people (VELQOR_RENDER_DIR): the tree with a search hit and the
// text view with the red frame, light, dark and right to left.
TEST_F(JsonEditorViewTest, RendersTheTreeWithASearchHitAndTheTextViewInError) {
    struct Look {
        AppThemeMode mode;
        AppLocale locale;
        bool rightToLeft;
        const char* suffix;
    };
    for (const auto& look : {Look{AppThemeMode::light, AppLocale::en, false, "light"},
                             Look{AppThemeMode::dark, AppLocale::en, false, "dark"},
                             Look{AppThemeMode::light, AppLocale::fa, true, "fa"},
                             Look{AppThemeMode::light, AppLocale::ar, true, "ar"}}) {
        SCOPED_TRACE(look.suffix);
        show(look.mode, look.locale, look.rightToLeft);
        auto* search = named("jsonEditorSearch");
        ASSERT_NE(search, nullptr);
        // The field gets its text for the picture, and the search is started on the model
        // directly. Moving the time on by 650 ms lets its delay run out.
        search->setProperty("text", QStringLiteral("fingerprint"));
        editor->search(QStringLiteral("fingerprint"));
        timers.advance(ms(650));
        ASSERT_EQ(editor->resultCount(), 1);
        // Nothing was expanded by hand after show(), so this row appears because the search opens
        // the branches above its hit.
        ASSERT_TRUE(processEventsUntil(
            [&] { return rowItem("[config, outbounds, 0, tls, utls, fingerprint]") != nullptr; }));
        EXPECT_TRUE(named("jsonEditorResults")->isVisible());
        render(QStringLiteral("json-editor-tree-search-%1.png").arg(QLatin1String(look.suffix)));

        editor->setView(QStringLiteral("text"));
        auto* text = named("jsonEditorText");
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return text->isVisible(); }));
        // Cut off in the middle of a member. The third line holds four spaces, a brace, the six
        // characters of "type" with its quotes, a colon and a space: 13 characters, so the input
        // ends at column 14, as the message says.
        text->setProperty("text", QStringLiteral("{\n  \"outbounds\": [\n    {\"type\": "));
        timers.advance(ms(500));
        EXPECT_TRUE(editor->parseError());
        EXPECT_TRUE(named("jsonEditorErrorLine")->isVisible());
        ASSERT_TRUE(processEventsUntil([&] { return named("jsonEditorErrorText")->isVisible(); }));
        EXPECT_EQ(named("jsonEditorErrorText")->property("text").toString(),
                  QStringLiteral("Line 3, column 14: unexpected end of input; expected '[', '{', "
                                 "or a literal"));
        // The frame is 2 wide while the text does not parse.
        EXPECT_EQ(
            QQmlProperty::read(named("jsonEditorFrame"), QStringLiteral("border.width")).toInt(),
            2);
        render(QStringLiteral("json-editor-text-error-%1.png").arg(QLatin1String(look.suffix)));
    }
    expectNoWarnings();
}

}  // namespace
