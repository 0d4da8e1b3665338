/*
 * Starts the application with a stored interface language, mounts its real root view and checks
 * that home, settings and a dialog appear in that language. The set-up stores the preferences,
 * runs start-up and then works out which English texts would be a sign of a missing translation.
 * The test walks the visible items, compares single texts with the language's own table and looks
 * for such leftovers. It runs once per listed language, and the Persian run also expects mirrored
 * layout and its own font.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <memory>

#include "bootstrap/Bootstrap.h"
#include "bootstrap/RootViewLoader.h"
#include "core/async/FireAndForget.h"
#include "core/localization/LocaleTableStore.h"
#include "core/localization/Translations.h"
#include "core/logger/LoggerController.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/common/notifier/DialogNotifier.h"
#include "support/EventLoop.h"
#include "support/FakeDesktopPlatform.h"
#include "support/FindObject.h"
#include "support/LogCapture.h"
#include "support/QuietProfilesUpdate.h"
#include "support/RunTask.h"
#include "support/StillWindow.h"

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

// Only an upper bound: the waits end as soon as their condition holds.
constexpr int kAppearLimitMs = 15000;

// Ancestors are walked because opacity() gives only an item's own value: an item at 1 inside a
// parent at 0 cannot be seen. A null item skips the loop and counts as not on screen, so a failed
// lookup can be passed in directly.
bool onScreen(const QQuickItem* item) {
    for (const QQuickItem* at = item; at != nullptr; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() == 0) {
            return false;
        }
    }
    return item != nullptr;
}

// The texts shown under `item` (icon glyphs, which are ligature names, left
// out).
QStringList shownTexts(const QQuickItem* item) {
    QStringList texts;
    // Drops the whole branch, children included, once an item is hidden.
    if (!onScreen(item)) {
        return texts;
    }
    // An item without a text property gives an invalid variant, which fails the type check below
    // and is passed over, though its children are still visited.
    const QVariant text = item->property("text");
    const QString family = item->property("font").value<QFont>().family();
    if (text.typeId() == QMetaType::QString && !text.toString().trimmed().isEmpty() &&
        family != QLatin1String("Material Icons")) {
        texts << text.toString();
    }
    for (const QQuickItem* child : item->childItems()) {
        texts << shownTexts(child);
    }
    return texts;
}

// The application as start-up brings it up (its own steps over a desktop of
// fakes, no proxy core) with the interface language stored by an earlier
// run, mounted offscreen the way the host mounts it.
class StoredLocaleStart : public ::testing::TestWithParam<AppLocale> {
  protected:
    // The preferences and the token must be stored before the run, which reads them while
    // starting.
    void SetUp() override {
        platform.plain->values.insert(QStringLiteral("locale"), GetParam().name());
        platform.plain->values.insert(QStringLiteral("intro_completed"), true);
        // Signed in: a signed-out start shows only the sign-in page.
        platform.secure->values.insert(QStringLiteral("jwt_token"), QStringLiteral("T1"));
        BootstrapSteps steps = BootstrapSteps::standard();
        steps.tavrinCore = [](ProviderContainer*) -> QCoro::Task<void> { co_return; };
        Bootstrap::Options options;
        options.overrides.push_back(platform.override());
        options.overrides.push_back(testing::quietProfilesUpdate());
        options.mountRoot = [this](ProviderContainer& container) {
            // Created inside the run, so the loader is still null if start-up fails before it
            // mounts.
            loader = std::make_unique<RootViewLoader>(&view, container);
            loader->mount();
        };
        view.resize(868, 668);
        bootstrap = std::make_unique<Bootstrap>(std::move(options), steps);
        runTask(bootstrap->run());
        view.show();

        // The expected texts come from building the same locale separately, not from the running
        // application.
        auto built = runTask(GetParam().build(LocaleTableStore::shared()));
        ASSERT_TRUE(built.has_value());
        tree = *built;
        // English texts the language has its own text for: on a screen in
        // that language, each is English left in place.
        const Translations english;
        // Collects every text the language itself uses, including those equal to the English.
        QSet<QString> own;
        for (const auto& info : LocaleTableStore::english()->schema->keys()) {
            // Entries that are not plain text, or are meant to stay English, cannot show a missing
            // translation.
            if (info.kind != TranslationKind::text || info.englishOnly) {
                continue;
            }
            const auto englishText = english[info.path];
            const auto localeText = (*tree)[info.path];
            if (!englishText || !localeText) {
                continue;
            }
            const QString en = std::get<QString>(*englishText);
            const QString translated = std::get<QString>(*localeText);
            own.insert(translated);
            if (en != translated) {
                untranslated.insert(en);
            }
        }
        // Done after the loop, when the set of own texts is complete. If one key turns "Auto" into
        // something else but another key's translation is "Auto", seeing "Auto" on screen proves
        // nothing, so it is taken out.
        untranslated -= own;
    }

    void TearDown() override {
        // The loader was built on the container that the Bootstrap holds, so it goes first.
        loader.reset();
        bootstrap.reset();
        // The default locale and the log are process-wide and must not reach the next test.
        QLocale::setDefault(QLocale::c());
        LoggerController::preInit();
        // Checked last, so errors raised while the view is being taken down count too.
        EXPECT_TRUE(log.linesWith(QStringLiteral("Qt Quick error")).isEmpty())
            << log.linesWith(QStringLiteral("Qt Quick error")).join('\n').toStdString();
    }

    // Searches from the window's content item first and then from the root object; null when
    // neither has the name.
    QQuickItem* find(const QString& name) {
        if (auto* found = testing::findObject<QQuickItem>(view.contentItem(), name)) {
            return found;
        }
        return testing::findObject<QQuickItem>(view.rootObject(), name);
    }
    bool shown(const QString& name) { return onScreen(find(name)); }
    // A key the language lacks gives an empty string instead of failing here.
    QString text(const QString& key) {
        const auto entry = (*tree)[key];
        return entry ? std::get<QString>(*entry) : QString();
    }
    // The texts of `item` left in English.
    QStringList englishLeft(const QQuickItem* item) {
        QStringList left;
        for (const QString& shown : shownTexts(item)) {
            // Matches whole texts only, so an English word inside a longer text is not reported.
            if (untranslated.contains(shown)) {
                left << shown;
            }
        }
        return left;
    }
    // Waits until the window is still (pages and dialogs in place).
    void settle() {
        EXPECT_TRUE(testing::settleWindow(view, kAppearLimitMs))
            << testing::movingIn(view).join(QStringLiteral(", ")).toStdString();
    }

    // Declared first, so it captures from before start-up and is destroyed after everything that
    // may still log.
    testing::LogCapture log;
    testing::FakeDesktopPlatform platform;
    // Declared before the loader, which keeps a pointer to it.
    QQuickView view;
    std::unique_ptr<Bootstrap> bootstrap;
    std::unique_ptr<RootViewLoader> loader;
    std::shared_ptr<const Translations> tree;
    QSet<QString> untranslated;
};

// Home, the settings page and a dialog read the stored language; none of
// their texts is left in English; Persian lays them out right to left in its
// own font, the others left to right.
TEST_P(StoredLocaleStart, HomeSettingsAndADialogReadTheStoredLanguage) {
    const bool persian = GetParam() == AppLocale::fa;
    ASSERT_TRUE(bootstrap->mounted());
    ASSERT_TRUE(
        processEventsUntil([&] { return shown(QStringLiteral("homePage")); }, kAppearLimitMs));
    settle();
    // LayoutMirroring is an attached property, which plain property() cannot read; QQmlProperty
    // resolves it through the item's QML context.
    const auto mirrored = [&](QQuickItem* item) {
        return QQmlProperty(item, QStringLiteral("LayoutMirroring.enabled"), qmlContext(item))
            .read()
            .toBool();
    };
    EXPECT_EQ(mirrored(find(QStringLiteral("homePage"))), persian);
    // Comparing the two flags checks both directions: Persian must have the font, and the other
    // languages must not.
    EXPECT_EQ(QGuiApplication::font().family() == QLatin1String("Shabnam"), persian);

    auto* home = find(QStringLiteral("homePage"));
    auto* proxies = find(QStringLiteral("proxiesButton"));
    ASSERT_NE(proxies, nullptr);
    EXPECT_EQ(QQmlProperty(proxies, QStringLiteral("ToolTip.text"), qmlContext(proxies)).read(),
              text(QStringLiteral("pages.proxies.title")));
    EXPECT_EQ(englishLeft(home), QStringList()) << "home";

    auto* container = bootstrap->container();
    container->notifier(appRouterProvider).goNamed(QStringLiteral("settings"));
    ASSERT_TRUE(
        processEventsUntil([&] { return shown(QStringLiteral("page:settings")); }, kAppearLimitMs));
    settle();
    auto* settings = find(QStringLiteral("page:settings"));
    EXPECT_TRUE(shownTexts(settings).contains(text(QStringLiteral("pages.settings.title"))))
        << shownTexts(settings).join('|').toStdString();
    EXPECT_EQ(englishLeft(settings), QStringList()) << "settings";
    EXPECT_EQ(mirrored(settings), persian);

    // Not awaited, since the test has to go on while the dialog is open.
    fireAndForget(container->notifier(dialogNotifierProvider).showWindowClosing(), "test");
    ASSERT_TRUE(
        processEventsUntil([&] { return shown(QStringLiteral("hideButton")); }, kAppearLimitMs));
    settle();
    auto* hide = find(QStringLiteral("hideButton"));
    EXPECT_EQ(hide->property("text").toString(), text(QStringLiteral("common.hide")));
    EXPECT_EQ(mirrored(hide), persian);
    EXPECT_EQ(hide->property("font").value<QFont>().family() == QLatin1String("Shabnam"), persian);
    // Read from the whole window, because the dialog is not looked up under the settings page.
    const QStringList everything = shownTexts(view.contentItem());
    EXPECT_TRUE(everything.contains(text(QStringLiteral("dialogs.windowClosing.alertMessage"))))
        << everything.join('|').toStdString();
    EXPECT_EQ(englishLeft(view.contentItem()), QStringList()) << "dialog";
}

INSTANTIATE_TEST_SUITE_P(Locales, StoredLocaleStart,
                         ::testing::Values(AppLocale(AppLocale::fa), AppLocale(AppLocale::zhCn),
                                           AppLocale(AppLocale::ru)),
                         [](const ::testing::TestParamInfo<AppLocale>& info) {
                             // The locale's name becomes part of the test name, so it must be
                             // unique among the values and use only characters the test framework
                             // accepts.
                             return info.param.name().toStdString();
                         });

}  // namespace
}  // namespace velqor
