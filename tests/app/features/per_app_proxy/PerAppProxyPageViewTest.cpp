#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "PerAppProxyFixture.h"
#include "core/localization/Strings.h"
#include "features/per_app_proxy/data/PerAppProxyPreferences.h"
#include "features/per_app_proxy/widget/PerAppProxyRoute.h"
#include "features/settings/data/ConfigOptions.h"
#include "support/EventLoop.h"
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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        drainEvents();
    }

    bool visible(const char* name) {
        auto* item = view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
        return item != nullptr && item->isVisible();
    }

    void render(const QString& name) { velqor::testing::renderForPeople(view, name, 400); }

    Strings strings;
    QQuickView view;
};

TEST_F(PerAppProxyPageViewTest, OffShowsAnEmptyListWithoutFloatingButton) {
    show();
    ASSERT_TRUE(processEventsUntil([&] { return visible("appList"); }));
    EXPECT_FALSE(visible("listLoadingIndicator"));
    EXPECT_FALSE(visible("autoSelectionButton"));
    EXPECT_FALSE(visible("scrollToTopButton"));
    render(QStringLiteral("per-app-proxy-off.png"));
}

TEST_F(PerAppProxyPageViewTest, AListModeKeepsTheProgressIndicatorAndOffersAutoSelection) {
    runTask(container.notifier(PerAppProxyPreferences::perAppProxyMode)
                .update(PerAppProxyMode::include));
    runTask(container.notifier(ConfigOptions::region).update(Region::ir));
    show();
    EXPECT_TRUE(visible("listLoadingIndicator"));
    EXPECT_FALSE(visible("appList"));
    EXPECT_TRUE(visible("autoSelectionButton"));
    render(QStringLiteral("per-app-proxy-include.png"));
}

}  // namespace
