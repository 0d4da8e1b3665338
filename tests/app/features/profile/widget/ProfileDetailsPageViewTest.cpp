/*
 * Loads the real profile details page into a QQuickView and checks what it shows, what it stores
 * as the user's override and what "Save" hands to the repository. The page gets its data through a
 * ProviderContainer whose platform, repository, dialogs and timers are replaced by test doubles. A
 * test sets the repository up first, then calls show(), which loads the page and gives it the
 * profile id. After that it acts through clicks, keys or the editor model, and reads results from
 * items, from holder() or from `repository->saves`. TearDown() fails a test that logged any
 * warning.
 */
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <chrono>
#include <string>

#include "core/localization/Strings.h"
#include "core/localization/TranslationsProvider.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/preferences/LocalePreferencesProvider.h"
#include "core/router/PageRegistry.h"
#include "core/state/Holders.h"
#include "core/theme/AppTheme.h"
#include "core/theme/ThemeController.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/profile/data/ProfileRepositoryProvider.h"
#include "features/profile/notifier/ProfileDetailsNotifierProvider.h"
#include "features/profile/widget/ProfileDetailsPageModel.h"
#include "support/EventLoop.h"
#include "support/FakeDialogNotifier.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeTimerScheduler.h"
#include "support/MessageCapture.h"
#include "support/ProfileValues.h"
#include "support/RecordingProfileRepository.h"
#include "support/RenderForPeople.h"
#include "support/RunTask.h"
#include "support/StillWindow.h"
#include "utils/DateTimeFormatter.h"

namespace velqor {
namespace {

using namespace std::chrono_literals;
using testing::processEventsUntil;

// Holds a selector outbound and a route besides the proxy, so that the reduced document shown in
// the editor differs visibly from what the repository generated.
const char* const kConfig =
    R"({"outbounds":[{"type":"selector","tag":"s"},{"type":"vless","tag":"p","server":"a.example"}],)"
    R"("route":{}})";

// `interval` is the profile's own update interval, while `user` holds what the user has
// overridden; std::nullopt stands for a profile nobody has edited. The expiry is fixed in UTC so
// that the expected text can be built from the same moment.
ProfileEntity remoteWithInterval(std::chrono::hours interval, std::optional<UserOverride> user) {
    SubscriptionInfo info;
    info.upload = 1024;
    info.download = 3 * 1024 * 1024;
    info.total = 920233720369;  // no traffic limit
    info.expire = QDateTime(QDate(2027, 3, 5), QTime(14, 7), Qt::UTC);
    auto profile = testing::remoteProfile(QStringLiteral("p1"), QStringLiteral("Sub"), info);
    return profile.withOptions(ProfileOptions{interval}).withUserOverride(std::move(user));
}

// The details page in a window of its own over a repository the test fills
// in. With VELQOR_RENDER_DIR set, render() also saves the window there.
class ProfileDetailsPageViewTest : public ::testing::Test {
  protected:
    // Everything the page reads has to be in place before show() sets the source: the translations
    // are loaded to the end, and the container, "Strings" and "Theme" are made known to the
    // engine. The root object follows the view's size, so the page is 640 wide.
    void SetUp() override {
        ASSERT_TRUE(testing::runTask(container.future(translationsProvider)));
        theme.apply(AppTheme::of(AppThemeMode::light, AppLocale::en), false);
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        container.exposeTo(*view.engine());
        view.engine()->rootContext()->setContextProperty(QStringLiteral("Strings"), &strings);
        view.engine()->rootContext()->setContextProperty(QStringLiteral("Theme"), &theme);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(640, 900);
    }
    // Unloads the page while the container, strings and theme still exist. Doing so before the
    // check also counts warnings logged while the page is being destroyed.
    void TearDown() override {
        view.setSource(QUrl());
        EXPECT_EQ(messages.warnings(), QStringList());
    }

    // Stores the profile and its content under the same id before the page asks for them. Settings
    // on the repository that affect loading, such as a failing generation, must be made before
    // this call.
    void show(ProfileEntity profile, const QString& config = QString::fromUtf8(kConfig)) {
        repository->profiles.insert(profile.id(), profile);
        repository->generated.insert(profile.id(), config);
        view.setSource(PageRegistry::pageUrl(QStringLiteral("ProfileDetailsPage")));
        ASSERT_EQ(view.status(), QQuickView::Ready)
            << view.errors().value(0).toString().toStdString();
        // The id arrives the way a route hands it over, in the "params" of `entry`. The root
        // object exists only once the source is loaded, so this cannot come earlier.
        view.rootObject()->setProperty(
            "entry", QVariantMap{{QStringLiteral("params"),
                                  QVariantMap{{QStringLiteral("id"), profile.id()}}}});
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // The list appears after the profile has loaded. Letting the window settle afterwards
        // keeps clicks from aiming at moving items.
        ASSERT_TRUE(processEventsUntil([&] { return visible("profileDetailsList"); }));
        ASSERT_TRUE(testing::settleWindow(view))
            << testing::movingIn(view).join(QStringLiteral(", ")).toStdString();
    }

    // Depth first through the visual tree, starting with `root` itself, and stopping at the first
    // match. A null root gives null, so it can be called before a page is loaded.
    static QQuickItem* find(QQuickItem* root, const QString& name) {
        if (root == nullptr) {
            return nullptr;
        }
        if (root->objectName() == name) {
            return root;
        }
        for (auto* child : root->childItems()) {
            if (auto* found = find(child, name)) {
                return found;
            }
        }
        return nullptr;
    }
    QQuickItem* item(const char* name) {
        return find(view.rootObject(), QString::fromLatin1(name));
    }
    // Shown: visible all the way up.
    bool visible(const char* name) {
        // isVisible() is false as well when a parent is hidden, so hiding a block hides the items
        // in it for this check.
        auto* found = item(name);
        return found != nullptr && found->isVisible();
    }
    // The model is an object and not a visual item, so it is looked up among the QObject children,
    // which find() does not walk.
    ProfileDetailsPageModel* model() {
        return view.rootObject()->findChild<ProfileDetailsPageModel*>(
            QStringLiteral("profileDetailsModel"));
    }
    // Bound to the id "p1", which the profiles passed to show() share; a profile with another id
    // would have a holder of its own.
    ProfileDetailsNotifier& holder() {
        return container.notifier(profileDetailsNotifierProvider(QStringLiteral("p1")));
    }
    // The item must exist: wait for it or check it before calling this.
    QString text(const char* name) { return item(name)->property("text").toString(); }
    bool saveEnabled() { return item("profileDetailsSave")->isEnabled(); }
    void click(const char* name) {
        auto* target = item(name);
        ASSERT_NE(target, nullptr) << name;
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    void render(const QString& file) { testing::renderForPeople(view, file, 600); }
    // The cast holds because the container below creates its dialog notifier as a
    // FakeDialogNotifier.
    testing::FakeDialogNotifier& dialogs() {
        return static_cast<testing::FakeDialogNotifier&>(
            container.notifier(dialogNotifierProvider));
    }

    // First member, so that it sees messages from the construction of all the others.
    testing::MessageCapture messages;
    testing::FakePlatformRegistry platform;
    testing::FakeTimerScheduler scheduler;
    // Shared with the container, so a test can change its behaviour in the middle of a run and
    // read back the saves it received.
    std::shared_ptr<testing::RecordingProfileRepository> repository =
        std::make_shared<testing::RecordingProfileRepository>();
    // Must follow `platform`, `scheduler` and `repository`, which its initialiser uses. `view` is
    // declared after it and so is destroyed before it.
    ProviderContainer container{{platform.override(),
                                 profileRepositoryProvider.overrideWithValue(
                                     std::shared_ptr<ProfileRepository>(repository)),
                                 dialogNotifierProvider.overrideWith([] {
                                     return std::make_unique<testing::FakeDialogNotifier>();
                                 })},
                                {},
                                &scheduler};
    Strings strings;
    ThemeController theme;
    QQuickView view;
};

TEST_F(ProfileDetailsPageViewTest,
       ARemoteProfileShowsItsIntervalAndFiguresAndTheSliderEnablesSave) {
    show(remoteWithInterval(12h, std::nullopt));
    EXPECT_TRUE(visible("profileDetailsUrl"));
    EXPECT_EQ(text("profileDetailsUrl"), QStringLiteral("https://sub.example.com/s/p1"));
    EXPECT_TRUE(visible("profileDetailsInterval"));
    // Without an override the label says "Auto", while the slider stands at the profile's own 12
    // hours.
    EXPECT_EQ(text("profileDetailsIntervalText"), QStringLiteral("Auto"));
    auto* slider = item("profileDetailsSlider");
    EXPECT_EQ(slider->property("value").toInt(), 12);
    EXPECT_TRUE(visible("profileDetailsSubscription"));
    EXPECT_EQ(text("profileDetailsFigure_total"), QStringLiteral("Unlimited"));
    EXPECT_EQ(text("profileDetailsExpire"),
              DateTimeFormatter::format(QDateTime(QDate(2027, 3, 5), QTime(14, 7), Qt::UTC)));
    EXPECT_EQ(text("profileDetailsName"), QStringLiteral("Sub"));
    // The editor shows the reduced document.
    ASSERT_NE(model()->editor(), nullptr);
    // Compared with kConfig, the selector and the route are gone and an empty "endpoints" has been
    // added. This reduction is no edit, so "Save" stays off below.
    EXPECT_EQ(model()->editor()->document().dump(),
              R"({"outbounds":[{"type":"vless","tag":"p","server":"a.example"}],"endpoints":[]})");
    EXPECT_FALSE(saveEnabled());
    render(QStringLiteral("profile-details-remote.png"));

    // The slider by keyboard, as a user moves it: to 30 hours.
    slider->forceActiveFocus();
    // Each key press moves the slider by one hour: 12 + 18 = 30, which reads as 1 day (24) and 6
    // hours.
    for (int i = 0; i < 18; ++i) {
        QTest::keyClick(&view, Qt::Key_Right);
    }
    ASSERT_TRUE(processEventsUntil([&] { return slider->property("value").toInt() == 30; }));
    EXPECT_EQ(text("profileDetailsIntervalText"), QStringLiteral("1 day 6 hours"));
    // Moving the slider writes an override, and that difference from the stored profile is what
    // turns "Save" on.
    EXPECT_EQ(holder().currentUserOverride().updateInterval, 30);
    EXPECT_TRUE(saveEnabled());

    // Up and Down leave the slider for the controls around it.
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_FALSE(slider->hasActiveFocus());
    EXPECT_EQ(slider->property("value").toInt(), 30);
}

TEST_F(ProfileDetailsPageViewTest, DisablingAutoUpdateHidesTheIntervalAndEnablesSave) {
    show(remoteWithInterval(12h, std::nullopt));
    ASSERT_TRUE(visible("profileDetailsInterval"));
    // Switching auto-update off hides the interval, and the choice is kept in the override as
    // `isAutoUpdateDisable`.
    click("profileDetailsAutoUpdate");
    ASSERT_TRUE(processEventsUntil([&] { return !visible("profileDetailsInterval"); }));
    EXPECT_TRUE(holder().currentUserOverride().isAutoUpdateDisable);
    EXPECT_TRUE(saveEnabled());
}

TEST_F(ProfileDetailsPageViewTest, ALocalProfileShowsOnlyTheNameAndTheLastUpdate) {
    // The name contains markup to check that it comes back as plain characters, tags included.
    show(testing::localProfile(QStringLiteral("p1"), QStringLiteral("<b>Pasted</b>")));
    EXPECT_TRUE(visible("profileDetailsName"));
    EXPECT_EQ(text("profileDetailsName"), QStringLiteral("<b>Pasted</b>"));
    EXPECT_TRUE(visible("profileDetailsLastUpdate"));
    // A pasted profile has no source to update from, so the address, auto-update and subscription
    // blocks stay hidden as a whole.
    EXPECT_FALSE(visible("profileDetailsUrlBlock"));
    EXPECT_FALSE(visible("profileDetailsAutoUpdateBlock"));
    EXPECT_FALSE(visible("profileDetailsSubscription"));
    render(QStringLiteral("profile-details-local.png"));
}

TEST_F(ProfileDetailsPageViewTest, AStoredIntervalBeyondTheSliderStandsAtItsEndUntilMoved) {
    show(remoteWithInterval(120h, std::nullopt));
    // The slider ends at 96, so 120 hours are shown as 96. Showing the limit must not count as an
    // edit: the override stays empty and "Save" off, or opening the page would shorten the stored
    // interval.
    EXPECT_EQ(item("profileDetailsSlider")->property("value").toInt(), 96);
    EXPECT_EQ(holder().currentUserOverride().updateInterval, std::nullopt);
    EXPECT_FALSE(saveEnabled());
}

TEST_F(ProfileDetailsPageViewTest, ContentThatIsNotJsonShowsTheTextAreaUntilItIs) {
    // Set before show(), because the content is generated while the page loads. Without JSON
    // content there is no editor model, and a plain text area takes its place.
    repository->generation = testing::RecordingProfileRepository::Generation::fails;
    show(testing::localProfile(QStringLiteral("p1"), QStringLiteral("L")));
    EXPECT_EQ(model()->editor(), nullptr);
    ASSERT_TRUE(visible("profileDetailsPlainText"));
    auto* area = item("profileDetailsPlainText");
    // Unfinished text goes to the holder exactly as typed, but it does not create an editor yet.
    area->setProperty("text", QStringLiteral("{\"outbounds\": ["));
    EXPECT_EQ(holder().details()->configContent, QStringLiteral("{\"outbounds\": ["));
    EXPECT_EQ(model()->editor(), nullptr);
    // Now the text parses, so the editor is created and replaces the area.
    area->setProperty("text", QStringLiteral("{\"outbounds\": []}"));
    ASSERT_TRUE(processEventsUntil([&] { return visible("jsonEditor"); }));
    EXPECT_FALSE(visible("profileDetailsPlainText"));
    EXPECT_TRUE(saveEnabled());
}

// The editor reports an edit after a quiet spell; "Save" takes it anyway.
// While the save runs nothing on the page takes an edit; an empty name is
// refused before anything is saved.
TEST_F(ProfileDetailsPageViewTest, SaveTakesTheLastEditAndThePageIsReadOnlyWhileSaving) {
    show(remoteWithInterval(12h, std::nullopt));
    auto* editor = model()->editor();
    ASSERT_NE(editor, nullptr);
    // The branch has to be open before its members have rows. Index 0 is the vless outbound here,
    // since the reduced document has dropped the selector in front of it.
    editor->toggle(editor->rowOf(QStringLiteral("[config, outbounds, 0]")));
    const QString path = QStringLiteral("[config, outbounds, 0, tag]");
    const int row = editor->rowOf(path);
    ASSERT_GE(row, 0);
    editor->beginEdit(row, false);
    editor->setEditText(QStringLiteral("edited"));
    editor->commitEdit(path, false);
    // 400 ms fall short of the quiet spell, so the page has not heard of the edit yet. The time is
    // not moved on again in this test, so the saved content below proves that "Save" fetches the
    // edit itself.
    scheduler.advance(400ms);
    EXPECT_FALSE(saveEnabled());

    // An empty name stops "Save".
    auto* name = item("customTextFormFieldInput");
    name->forceActiveFocus();
    // Selecting all and deleting goes through the keyboard, so the field reports a user's edit.
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Backspace);
    // The override holds an empty name, not a missing one. It is accepted while typing and refused
    // on "Save".
    EXPECT_EQ(holder().currentUserOverride().name, QString());
    click("profileDetailsSave");
    EXPECT_TRUE(processEventsUntil([&] {
        return item("profileDetailsName")->property("errorText").toString() ==
               QStringLiteral("Name is required");
    })) << item("profileDetailsName")->property("errorText").toString().toStdString();
    // Gives a save that was started by mistake the chance to arrive before the list is checked for
    // being empty.
    testing::drainEvents();
    EXPECT_TRUE(repository->saves.empty());
    name->forceActiveFocus();
    for (const char key : std::string("Renamed")) {
        QTest::keyClick(&view, key);
    }

    // Keeps the save unfinished, so that the state of the page during a save can be examined until
    // releaseSaves().
    repository->holdSaves = true;
    click("profileDetailsSave");
    ASSERT_TRUE(processEventsUntil([&] { return repository->openSaves() == 1; }));
    // The content is written with a space after the colon, which the searched text has to match.
    EXPECT_NE(repository->saves[0].content.indexOf(QStringLiteral("\"tag\": \"edited\"")), -1)
        << repository->saves[0].content.toStdString();
    EXPECT_EQ(repository->saves[0].profile.userOverride()->name, QStringLiteral("Renamed"));

    // Each way to edit is closed separately: the button, the name, the slider, the switch and the
    // editor.
    EXPECT_FALSE(saveEnabled());
    EXPECT_TRUE(name->property("readOnly").toBool());
    EXPECT_FALSE(item("profileDetailsSlider")->isEnabled());
    EXPECT_FALSE(item("profileDetailsAutoUpdate")->isEnabled());
    EXPECT_TRUE(editor->readOnly());
    // Goes through the model instead of the controls, to show that it refuses the edit itself:
    // after a full begin, commit and flush the tag is still "edited".
    editor->beginEdit(row, false);
    editor->setEditText(QStringLiteral("while saving"));
    editor->commitEdit(path, false);
    editor->flush();
    EXPECT_EQ(editor->document()["outbounds"][0]["tag"], "edited");

    // When the save finishes the fields open again, and the refused edit has not led to a second
    // save.
    repository->releaseSaves();
    ASSERT_TRUE(processEventsUntil([&] { return !holder().isSaving(); }));
    EXPECT_FALSE(editor->readOnly());
    EXPECT_FALSE(name->property("readOnly").toBool());
    EXPECT_EQ(repository->saves.size(), 1U);
}

TEST_F(ProfileDetailsPageViewTest, AFailedSaveLeavesThePageWithItsEditsAndSaveEnabled) {
    show(remoteWithInterval(12h, std::nullopt));
    click("profileDetailsAutoUpdate");
    ASSERT_TRUE(processEventsUntil([&] { return saveEnabled(); }));
    // Set after loading, so that just the save fails.
    repository->saveFailure = ProfileFailure(ProfileNotFoundFailure{});
    click("profileDetailsSave");
    ASSERT_TRUE(processEventsUntil([&] { return !dialogs().alerts.empty(); }));
    // "Save" comes back on after the failure, since the override still differs from what is stored
    // and the user can try again.
    ASSERT_TRUE(processEventsUntil([&] { return saveEnabled(); }));
    EXPECT_EQ(dialogs().alerts[0].type, QStringLiteral("Failed to update \"Sub\""));
    EXPECT_TRUE(holder().currentUserOverride().isAutoUpdateDisable);
    EXPECT_TRUE(visible("profileDetailsList"));
}

// Text in the editor that does not parse is never saved in place of what
// was typed: "Save" waits for it (also when pressed before the text was
// read), the line under the toolbar says what is wrong and where, "Format"
// leaves it as typed, and the frame clears as soon as it parses.
TEST_F(ProfileDetailsPageViewTest, TextThatDoesNotParseIsNotSaved) {
    show(remoteWithInterval(12h, std::nullopt));
    auto* editor = model()->editor();
    ASSERT_NE(editor, nullptr);
    // An edit outside the editor turns "Save" on, so that it can be pressed while the editor's
    // text has not been read.
    click("profileDetailsAutoUpdate");
    ASSERT_TRUE(processEventsUntil([&] { return saveEnabled(); }));
    editor->setView(QStringLiteral("text"));
    ASSERT_TRUE(processEventsUntil([&] { return visible("jsonEditorText"); }));
    auto* area = item("jsonEditorText");
    // The second line has two spaces, a brace, "type" in quotes (6), a colon, a space and "vless"
    // in quotes (7): 18 characters, so the input ends at column 19.
    const QString typed = QStringLiteral("{\"outbounds\": [\n  {\"type\": \"vless\"");
    area->setProperty("text", typed);
    // Not read yet: "Save" reads it first, and stops.
    click("profileDetailsSave");
    // Something that must not happen cannot be awaited, so the events run for a fixed time before
    // the checks.
    velqor::testing::processEventsFor(50);
    EXPECT_TRUE(repository->saves.empty());
    EXPECT_TRUE(visible("profileDetailsList"));
    EXPECT_TRUE(editor->parseError());
    EXPECT_FALSE(saveEnabled());
    ASSERT_TRUE(visible("jsonEditorErrorText"));
    EXPECT_EQ(text("jsonEditorErrorText"),
              QStringLiteral("Line 2, column 19: unexpected end of input; expected '}'"));
    EXPECT_EQ(QQmlProperty::read(item("jsonEditorFrame"), QStringLiteral("border.width")).toInt(),
              2);

    click("jsonEditorFormat");
    velqor::testing::processEventsFor(50);
    EXPECT_EQ(text("jsonEditorText"), typed);
    EXPECT_FALSE(saveEnabled());

    // Completes the same text, closing the object, the list and the document. The advance by
    // kQuiet makes the editor read it without a press on "Save".
    area->setProperty("text", typed + QStringLiteral("}], \"endpoints\": []}"));
    scheduler.advance(JsonEditorModel::kQuiet);
    ASSERT_TRUE(processEventsUntil([&] { return saveEnabled(); }));
    EXPECT_FALSE(visible("jsonEditorErrorText"));
    EXPECT_EQ(QQmlProperty::read(item("jsonEditorFrame"), QStringLiteral("border.width")).toInt(),
              1);
    click("profileDetailsSave");
    ASSERT_TRUE(processEventsUntil([&] { return repository->saves.size() == 1; }));
    // Both sides are parsed, so layout and key order play no part in the comparison.
    EXPECT_EQ(nlohmann::json::parse(repository->saves[0].content.toStdString()),
              nlohmann::json::parse(R"({"outbounds": [{"type": "vless"}], "endpoints": []})"));
}

// Renders for people (VELQOR_RENDER_DIR): the editor with text that does
// not parse, on the page laid out right to left in Persian and in Arabic.
TEST_F(ProfileDetailsPageViewTest, RendersTheEditorInErrorRightToLeft) {
    for (const AppLocale locale : {AppLocale::fa, AppLocale::ar}) {
        SCOPED_TRACE(locale.name().toStdString());
        // The order matters: change the locale, fetch the translations that now apply, hand them
        // to `strings`, and load the page after that.
        ASSERT_TRUE(
            testing::runTask(container.notifier(localePreferencesProvider).changeLocale(locale)));
        strings.setTranslations(testing::runTask(container.future(translationsProvider)));
        theme.apply(AppTheme::of(AppThemeMode::light, locale), false);
        show(remoteWithInterval(12h, std::nullopt));
        // The mirroring is written onto the loaded page, as no parent is there to pass it down. An
        // attached property needs the context of the root object to be resolved.
        ASSERT_TRUE(QQmlProperty::write(view.rootObject(),
                                        QStringLiteral("LayoutMirroring.enabled"), true,
                                        qmlContext(view.rootObject())));
        QQmlProperty::write(view.rootObject(), QStringLiteral("LayoutMirroring.childrenInherit"),
                            true, qmlContext(view.rootObject()));
        // A title other than the English one shows that the translations took effect; the parse
        // message below stays in English.
        EXPECT_NE(text("profileDetailsTitle"), QStringLiteral("Profile"));
        model()->editor()->setView(QStringLiteral("text"));
        ASSERT_TRUE(processEventsUntil([&] { return visible("jsonEditorText"); }));
        // In the second line the opening quote of the tag is column 11, its six letters 12 to 17,
        // the closing quote 18, a space 19 and the stray x 20. Counted in UTF-8 bytes the letters
        // would take twelve places and the x would be at 26.
        item("jsonEditorText")
            ->setProperty("text", QStringLiteral("{\"outbounds\": [\n  {\"tag\": \"پروکسی\" x"));
        scheduler.advance(JsonEditorModel::kQuiet);
        ASSERT_TRUE(processEventsUntil([&] { return visible("jsonEditorErrorText"); }));
        // Columns count characters: the Persian tag is six of them.
        EXPECT_EQ(text("jsonEditorErrorText"),
                  QStringLiteral("Line 2, column 20: invalid literal; expected '}'"));
        EXPECT_FALSE(saveEnabled());
        render(QStringLiteral("profile-details-json-error-%1.png").arg(locale.name()));
        // Unloads this page before the next locale is set, so each round builds its own.
        view.setSource(QUrl());
    }
}

// The traffic and expiry figures start from the leading edge like every
// other row: from the left, and right to left from the right, 16 px in.
TEST_F(ProfileDetailsPageViewTest, SubscriptionFiguresStartFromTheLeadingEdge) {
    for (const AppLocale locale : {AppLocale::en, AppLocale::fa, AppLocale::ar}) {
        SCOPED_TRACE(locale.name().toStdString());
        ASSERT_TRUE(
            testing::runTask(container.notifier(localePreferencesProvider).changeLocale(locale)));
        strings.setTranslations(testing::runTask(container.future(translationsProvider)));
        theme.apply(AppTheme::of(AppThemeMode::light, locale), false);
        show(remoteWithInterval(12h, std::nullopt));
        // Written for English too, where it is false, so that the three locales take the same
        // path.
        QQmlProperty::write(view.rootObject(), QStringLiteral("LayoutMirroring.enabled"),
                            locale.isRightToLeft(), qmlContext(view.rootObject()));
        QQmlProperty::write(view.rootObject(), QStringLiteral("LayoutMirroring.childrenInherit"),
                            true, qmlContext(view.rootObject()));
        // The mirroring changes the layout after show() has settled, so the window has to settle
        // again before anything is measured.
        ASSERT_TRUE(testing::settleWindow(view));
        const qreal width = view.rootObject()->width();
        for (const char* first : {"profileDetailsFigureIcon_upload", "profileDetailsExpireIcon"}) {
            SCOPED_TRACE(first);
            auto* icon = item(first);
            ASSERT_NE(icon, nullptr);
            // Mapping the whole rectangle gives both edges in scene coordinates. On a page 640
            // wide the icon must end at 624 from right to left, or begin at 16 from left to right,
            // within half a pixel.
            const QRectF at = icon->mapRectToScene(QRectF(0, 0, icon->width(), icon->height()));
            if (locale.isRightToLeft()) {
                EXPECT_NEAR(at.right(), width - 16, 0.5);
            } else {
                EXPECT_NEAR(at.left(), 16, 0.5);
            }
        }
        render(QStringLiteral("profile-details-figures-%1.png").arg(locale.name()));
        view.setSource(QUrl());
    }
}

TEST_F(ProfileDetailsPageViewTest, AMissingProfileShowsTheErrorState) {
    // Loads the page without show(), which would store a profile and wait for a list that never
    // appears here. The repository is empty, so the id "gone" finds nothing.
    view.setSource(PageRegistry::pageUrl(QStringLiteral("ProfileDetailsPage")));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.rootObject()->setProperty(
        "entry", QVariantMap{{QStringLiteral("params"),
                              QVariantMap{{QStringLiteral("id"), QStringLiteral("gone")}}}});
    view.show();
    ASSERT_TRUE(processEventsUntil([&] { return visible("profileDetailsError"); }));
    EXPECT_EQ(text("profileDetailsErrorShort"), QStringLiteral("Profile not found"));
    // The header keeps its general title, while "Save" and the list stay hidden because there is
    // nothing to edit.
    EXPECT_EQ(text("profileDetailsTitle"), QStringLiteral("Profile"));
    EXPECT_FALSE(visible("profileDetailsSave"));
    EXPECT_FALSE(visible("profileDetailsList"));
}

}  // namespace
}  // namespace velqor
