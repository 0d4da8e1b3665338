/*
 * Loads the page's QML component into a real QQuickView and checks which named items are visible
 * and what their labels say. A test first stores preferences or sets translations, then calls
 * show(), which connects the container and the strings to the engine before loading the page. The
 * lister fails in these tests, so the off mode reaches its empty list while a list mode stays on
 * its progress indicator. A second fixture repeats the search check for five locales and also
 * requires that no warnings were logged.
 */
#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "PerAppProxyFixture.h"
#include "core/localization/AppLocale.h"
#include "core/localization/Strings.h"
#include "core/localization/TranslationLoadFailure.h"
#include "features/per_app_proxy/data/PerAppProxyPreferences.h"
#include "features/per_app_proxy/widget/PerAppProxyRoute.h"
#include "features/settings/data/ConfigOptions.h"
#include "support/EventLoop.h"
#include "support/MessageCapture.h"
#include "support/RenderForPeople.h"

using namespace velqor;
using velqor::testing::drainEvents;
using velqor::testing::processEventsFor;
using velqor::testing::processEventsUntil;
using velqor::testing::runTask;

namespace {

// The page in a window of its own, as the router would show it. With
// VELQOR_RENDER_DIR set each test also saves what the window shows there.
class PerAppProxyPageViewTest : public velqor::testing::PerAppProxyFixture {
  protected:
    void SetUp() override {
        PerAppProxyFixture::SetUp();
        lister->failure = QStringLiteral("installed applications cannot be listed");
    }

    // Exposes the container and Strings before setSource, because the page's bindings are
    // evaluated while it loads and would otherwise find neither. The assertions here end only this
    // helper, so a caller that must not go on after a failure has to check for it.
    void show() {
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        container.exposeTo(*view.engine());
        view.engine()->rootContext()->setContextProperty(QStringLiteral("Strings"), &strings);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(420, 640);
        view.setSource(QUrl(QString::fromLatin1(PerAppProxyRoute::component)));
        ASSERT_EQ(view.status(), QQuickView::Ready)
            << view.errors().value(0).toString().toStdString();
        view.show();
        // Waits until the window is really on screen, since layout and mouse events depend on it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        drainEvents();
    }

    // An item that does not exist counts as not visible, so a false result covers both a hidden
    // item and one that was never created. isVisible also takes the item's parents into account.
    bool visible(const char* name) {
        auto* item = view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
        return item != nullptr && item->isVisible();
    }

    void render(const QString& name) { velqor::testing::renderForPeople(view, name, 400); }

    // Declared before the view so that it is destroyed after it: the QML engine holds a plain
    // pointer to it as a context property.
    Strings strings;
    QQuickView view;
};

TEST_F(PerAppProxyPageViewTest, OffShowsAnEmptyListWithoutFloatingButton) {
    show();
    // The empty list arrives through the event loop, so its appearance is waited for before the
    // other items are checked.
    ASSERT_TRUE(processEventsUntil([&] { return visible("appList"); }));
    EXPECT_FALSE(visible("listLoadingIndicator"));
    EXPECT_FALSE(visible("autoSelectionButton"));
    EXPECT_FALSE(visible("scrollToTopButton"));
    render(QStringLiteral("per-app-proxy-off.png"));
}

TEST_F(PerAppProxyPageViewTest, AListModeKeepsTheProgressIndicatorAndOffersAutoSelection) {
    // Both preferences are stored before show(), so the page opens in include mode with a region
    // that offers automatic selection.
    runTask(container.notifier(PerAppProxyPreferences::perAppProxyMode)
                .update(PerAppProxyMode::include));
    runTask(container.notifier(ConfigOptions::region).update(Region::ir));
    show();
    EXPECT_TRUE(visible("listLoadingIndicator"));
    EXPECT_FALSE(visible("appList"));
    EXPECT_TRUE(visible("autoSelectionButton"));
    render(QStringLiteral("per-app-proxy-include.png"));
}

struct ToolkitLabels {
    AppLocale locale;
    const char* search;
    const char* cancel;
};

// The search button, the search field's hint and its close button speak the
// interface language through the toolkit's own catalogue; no QML warning.
class PerAppProxySearchLabelsTest : public PerAppProxyPageViewTest,
                                    public ::testing::WithParamInterface<ToolkitLabels> {
  protected:
    // ToolTip.text is an attached property, so its name can be resolved only in the item's own QML
    // context, where the imports are known.
    QString toolTip(QQuickItem* item) {
        return QQmlProperty(item, QStringLiteral("ToolTip.text"), qmlContext(item))
            .read()
            .toString();
    }
    QQuickItem* item(const char* name) {
        return view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
    }
    // Exists before the test body runs, so warnings raised while show() loads the page are
    // captured too.
    velqor::testing::MessageCapture messages;
};

TEST_P(PerAppProxySearchLabelsTest, SearchAndCancelInTheInterfaceLanguage) {
    const ToolkitLabels& labels = GetParam();
    auto built = runTask(labels.locale.build());
    ASSERT_TRUE(built.has_value());
    // Set before the page loads, so that its first texts are already in the chosen language.
    strings.setTranslations(*built);
    show();
    // A failed assertion inside show() returns from show() alone, so the test has to stop here
    // itself before it looks for items.
    ASSERT_FALSE(HasFatalFailure());
    auto* search = item("perAppSearchButton");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(toolTip(search).toStdString(), labels.search);
    // The click needs window coordinates, so the button's centre is mapped from the item to the
    // scene.
    const QPointF centre = search->mapToScene(QPointF(search->width() / 2, search->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(processEventsUntil([&] { return visible("perAppSearchField"); }));
    // The hint is the search label followed by three dots, for example "Search..." in English.
    EXPECT_EQ(item("perAppSearchField")->property("placeholderText").toString().toStdString(),
              std::string(labels.search) + "...");
    EXPECT_EQ(toolTip(item("perAppSearchClose")).toStdString(), labels.cancel);
    render(QStringLiteral("per-app-proxy-search-%1.png").arg(labels.locale.name()));
    EXPECT_EQ(messages.warnings(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Locales, PerAppProxySearchLabelsTest,
                         ::testing::Values(ToolkitLabels{AppLocale::en, "Search", "Cancel"},
                                           ToolkitLabels{AppLocale::fa, "جستجو", "انصراف"},
                                           ToolkitLabels{AppLocale::ar, "البحث", "ألغِ"},
                                           ToolkitLabels{AppLocale::fr, "Recherche", "Annuler"},
                                           ToolkitLabels{AppLocale::ru, "Поиск", "Отмена"}),
                         [](const ::testing::TestParamInfo<ToolkitLabels>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameterised test's name, so locale names must keep to these.
                             return info.param.locale.name().toStdString();
                         });

}  // namespace
