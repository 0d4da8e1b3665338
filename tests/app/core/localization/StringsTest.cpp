/*
 * Checks how translations reach QML: the Strings object with its lookups by key, the bindings that
 * read it, and Qt's own texts. The fixture builds French and Arabic trees from tables with a
 * single text, so other keys give English. Tests hand such a tree to setTranslations() and then
 * read the bound properties again. The last two tests use QtTranslations directly, for the
 * catalogue of each locale and the layout direction.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/localization/LocaleTableStore.h"
#include "core/localization/QtTranslations.h"
#include "core/localization/Strings.h"
#include "core/localization/Translations.h"
#include "support/EventLoop.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

class StringsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write("fr.json", R"({"pages": {"settings": {"title": "Paramètres"}}})");
        write("ar.json", R"({"pages": {"settings": {"title": "الإعدادات"}}})");
    }

    void write(const QString& name, const char* content) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The failure is recorded without ending the test, and the default tree keeps the callers'
    // pointer valid.
    std::shared_ptr<const Translations> build(AppLocale locale) {
        auto result = testing::runTask(locale.build(store));
        EXPECT_TRUE(result.has_value());
        return result ? *result : std::make_shared<const Translations>();
    }

    // translate() returns the source text when no installed translator has it, so "Cancel" means
    // that no catalogue with this text is active.
    static QString cancelText() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

    QTemporaryDir dir;
    LocaleTableStore store{dir.path()};
};

// A new Strings object starts with the English tree, with no call to setTranslations().
TEST_F(StringsTest, TextsByKeyForViews) {
    Strings strings;
    auto* tr = strings.tr();
    ASSERT_NE(tr, nullptr);
    EXPECT_EQ(strings.locale(), "en");
    EXPECT_FALSE(strings.rightToLeft());
    EXPECT_EQ(tr->t("pages.settings.title"), "Settings");
    EXPECT_EQ(tr->t("dialogs.newVersion.msg"),
              "A new version of Velqor is available. Would you like to update now?");
    EXPECT_EQ(tr->f("pages.proxies.delay.result", {{"delay", 250}}), "Delay: 250ms");
    // Numbers in JavaScript may arrive as doubles, so 2.0 has to be written as "2".
    EXPECT_EQ(tr->f("common.interval.day", {{"n", 2.0}}), "2 days");
    // f() gives plain text, and markup in an argument is passed on unchanged. Escaping belongs to
    // the styled text checked in the next test.
    EXPECT_EQ(tr->f("pages.profiles.activeProfileName", {{"name", "<i>Work</i>"}}),
              "Active profile name: \"<i>Work</i>\".");
    EXPECT_EQ(tr->rich("dialogs.warpLicense.description", {{"tos", "tos"}, {"privacy", "pp"}}),
              "Cloudflare WARP is a free WireGuard VPN provider. By enabling this option you are "
              "agreeing to the Cloudflare WARP's <a href=\"tos\">Terms of service</a> and "
              "<a href=\"pp\">Privacy policy</a>.");
    // mistakes show the key
    EXPECT_EQ(tr->t("pages.settings.nothing"), "pages.settings.nothing");
    // The key exists but its entry needs arguments, so t() cannot read it. In the same way f()
    // without its parameter, f() on a plain text and rich() with one of two link targets give the
    // key back.
    EXPECT_EQ(tr->t("pages.proxies.delay.result"), "pages.proxies.delay.result");
    EXPECT_EQ(tr->f("pages.proxies.delay.result", {}), "pages.proxies.delay.result");
    EXPECT_EQ(tr->f("pages.settings.title", {}), "pages.settings.title");
    EXPECT_EQ(tr->rich("dialogs.warpLicense.description", {{"tos", "tos"}}),
              "dialogs.warpLicense.description");
}

TEST_F(StringsTest, RichTextEscapesEveryText) {
    // The outer span has neither text nor link and adds no markup of its own. The link target is
    // escaped too, or its quote would end the href attribute.
    const TextSpan span{{}, {}, {TextSpan{"a < b & c", {}, {}}, TextSpan{"<link>", "x\"y", {}}}};
    EXPECT_EQ(span.toStyledText(), "a &lt; b &amp; c<a href=\"x&quot;y\">&lt;link&gt;</a>");
    EXPECT_EQ(span.toPlainText(), "a < b & c<link>");
}

TEST_F(StringsTest, BindingsFollowTheCurrentTree) {
    Strings strings;
    QQmlEngine engine;
    // Set before the component is created, since its bindings look up "Strings" on their first
    // evaluation.
    engine.rootContext()->setContextProperty("Strings", &strings);
    QQmlComponent component(&engine);
    component.setData(R"(import QtQml
QtObject {
    property string title: Strings.tr.t("pages.settings.title")
    property string delay: Strings.tr.f("pages.proxies.delay.result", {delay: 7})
    property bool rtl: Strings.rightToLeft
})",
                      QUrl("qrc:/StringsTest.qml"));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(object->property("title").toString(), "Settings");

    QSignalSpy changed(&strings, &Strings::translationsChanged);
    strings.setTranslations(build(AppLocale::fr));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(strings.locale(), "fr");
    EXPECT_EQ(object->property("title").toString(), "Paramètres");
    // The French table has no such text, so the English one stays, read from the new tree.
    EXPECT_EQ(object->property("delay").toString(), "Delay: 7ms");
    EXPECT_FALSE(object->property("rtl").toBool());

    strings.setTranslations(build(AppLocale::ar));
    EXPECT_EQ(object->property("title").toString(), "الإعدادات");
    EXPECT_TRUE(object->property("rtl").toBool());

    strings.setTranslations(strings.translations());  // the same tree: nothing happens
    // Still the two signals of the French and Arabic trees.
    EXPECT_EQ(changed.count(), 2);
    testing::drainEvents();  // the replaced tables are deleted later
}

TEST_F(StringsTest, QtTextsFollowTheLocale) {
    ASSERT_EQ(cancelText(), "Cancel");
    {
        // Declared before the engine, so it is destroyed after it: a registered singleton instance
        // has to outlive the engine that uses it. The block ends its life before the last check,
        // which expects Qt's texts to be English again.
        auto strings = std::make_unique<Strings>();
        qmlRegisterSingletonInstance("VelqorTest.Strings", 1, 0, "Strings", strings.get());
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(import QtQml
import VelqorTest.Strings
QtObject {
    property string title: Strings.tr.t("pages.settings.title")
    property string cancel: qsTranslate("QPlatformTheme", "Cancel")
})",
                          QUrl("qrc:/QtTextsTest.qml"));
        std::unique_ptr<QObject> object(component.create());
        ASSERT_NE(object, nullptr) << component.errorString().toStdString();

        strings->setTranslations(build(AppLocale::fr));
        // Qt's own "Cancel" is not in the test table; it comes from Qt's French catalogue, which
        // setTranslations() has to switch along with the tree. The bound qsTranslate() text must
        // follow, though it does not read Strings.
        EXPECT_EQ(cancelText(), "Annuler");
        EXPECT_EQ(object->property("cancel").toString(), "Annuler");

        strings->setTranslations(std::make_shared<const Translations>());
        EXPECT_EQ(cancelText(), "Cancel");
        EXPECT_EQ(object->property("cancel").toString(), "Cancel");
    }
    EXPECT_EQ(cancelText(), "Cancel");
}

// apply() tells whether a catalogue is now in use. When it returns false, the previous one must be
// gone as well: after Persian, Indonesian leaves nothing installed and "Cancel" is English again,
// and the same holds for English after Russian.
TEST(QtTranslations, CataloguePerLocale) {
    QtTranslations qt;
    EXPECT_TRUE(qt.apply(AppLocale::fr));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annuler");
    EXPECT_TRUE(qt.apply(AppLocale::ptBr));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
    EXPECT_TRUE(qt.apply(AppLocale::zhTw));
    EXPECT_TRUE(qt.apply(AppLocale::fa));
    EXPECT_FALSE(qt.apply(AppLocale::id));  // Qt has no Indonesian catalogue
    EXPECT_FALSE(qt.isInstalled());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_TRUE(qt.apply(AppLocale::ru));
    EXPECT_FALSE(qt.apply(AppLocale::en));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

TEST(QtTranslations, QtsOwnLayoutFollowsRightToLeftLocales) {
    QtTranslations qt;
    ASSERT_TRUE(qt.apply(AppLocale::ar));
    // The direction may change only once events are processed, so the test waits up to two seconds
    // for it and does not compare at once.
    EXPECT_TRUE(testing::processEventsUntil(
        [] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }, 2000));
    // English has no catalogue to install, so false is expected, and the layout must still return
    // to left to right.
    ASSERT_FALSE(qt.apply(AppLocale::en));
    EXPECT_TRUE(testing::processEventsUntil(
        [] { return QGuiApplication::layoutDirection() == Qt::LeftToRight; }, 2000));
}

}  // namespace
}  // namespace velqor
