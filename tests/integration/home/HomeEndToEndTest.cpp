#include <gtest/gtest.h>

#include <QFile>
#include <QQuickItem>
#include <QTest>

#include "core/db/DbProvider.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/connection/data/MacosTunHelperServiceProvider.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/profile/data/ProfilePathResolverProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "features/settings/notifier/ConfigOptionNotifierProvider.h"
#include "integration/CoreProfileConfig.h"
#include "platform/elevation/UnelevatedLauncher.h"
#include "support/EventLoop.h"
#include "support/FakePlatformRegistry.h"
#include "support/QuietProfilesUpdate.h"
#include "support/RenderForPeople.h"
#include "support/RootViewDriver.h"
#include "support/RunTask.h"
#include "tavrincore/TavrinCoreServiceProvider.h"

// The application's root view in a window, offscreen, over the
// core library on this run's core port (the test main gives each test
// process a free one): the home page's connection button connects the active
// profile of the database, and the proxies page lists the core's outbounds.
//
// With VELQOR_RENDER_DIR set (scripts/render/home.sh, under xvfb), the
// window is also written there as home-disconnected.png, home-connected.png
// and proxies.png.

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

class HomeEndToEndTest : public ::testing::Test, protected testing::RootViewDriver {
  protected:
    void SetUp() override {
        runTask(holders.future(appDirectoriesProvider));
        ASSERT_TRUE(runTask(holders.future(preferencesStoreProvider)));
        runTask(holders.notifier(ConfigOptions::serviceMode).update(ServiceMode::proxy));
    }

    void TearDown() override {
        if (holders.read(connectionNotifierProvider).value() == ConnectionStatus::connected()) {
            runTask(holders.notifier(connectionNotifierProvider).toggleConnection());
        }
        unmount();
    }

    std::vector<Override> overrides() {
        MacosTunHelperSettings settings;
        settings.helperPath = [] { return QStringLiteral("/nonexistent/velqor-helper"); };
        return {
            platform.override(),
            testing::quietProfilesUpdate(),
            macosTunHelperServiceProvider.overrideWithValue(std::make_shared<MacosTunHelperService>(
                std::make_shared<platform::UnelevatedLauncher>(), settings)),
        };
    }

    // An active profile row and its stored configuration, checked by the core.
    void seedProfile(const QString& id) {
        ASSERT_EQ(testing::storeTwoLinkConfig(holders, id), QString());
        auto row = ProfileEntriesCompanion::insert(id, ProfileType::local, true,
                                                   QStringLiteral("Stand-in"),
                                                   QDateTime::currentDateTimeUtc());
        auto db = holders.read(dbProvider);
        const auto inserted = runTask(db->run([row](DbConnection& c) { return c.insert(row); }));
        ASSERT_TRUE(inserted.has_value()) << inserted.error().toString().toStdString();
    }

    void mount() {
        mountRoot(holders, QSize(868, 720));
        // The pages on their own in the root view's engine (the container,
        // theme and texts exposed by mount): the shell around them belongs to
        // the navigation and is not what this test is about.
        showPage(QStringLiteral("features/home/widget/HomePage.qml"));
        view->show();
    }

    void showPage(const QString& file) {
        view->setSource(QUrl(QStringLiteral("qrc:/Velqor/App/") + file));
        ASSERT_TRUE(view->errors().isEmpty()) << view->errors().value(0).toString().toStdString();
    }
    QQuickItem* item(const QString& name) {
        return shownItem(qobject_cast<QQuickItem*>(view->rootObject()), name);
    }
    QString labelText() {
        auto* label = item(QStringLiteral("home_connection_label"));
        return label ? label->property("text").toString() : QString();
    }
    void render(const QString& name) { testing::renderForPeople(*view, name, 1200); }

    testing::FakePlatformRegistry platform;
    ProviderContainer holders{overrides()};
};

TEST_F(HomeEndToEndTest, ConnectionButtonConnectsAndTheProxiesPageShowsTheOutbounds) {
    // Signed in, as the home page always is: a connect without a session does
    // not start.
    platform.secure->values.insert(QStringLiteral("jwt_token"), QStringLiteral("a-token"));
    seedProfile(QStringLiteral("0b7e7a5c-3f1e-4d4b-9b8e-1f6a2c3d4e5f"));
    mount();

    ASSERT_TRUE(processEventsUntil([&] { return labelText() == "Tap to connect"; }, 15000))
        << labelText().toStdString();
    render(QStringLiteral("home-disconnected.png"));

    auto* button = item(QStringLiteral("home_connection_button"));
    ASSERT_NE(button, nullptr);
    clickItem(button);

    ASSERT_TRUE(processEventsUntil(
        [&] {
            return holders.read(connectionNotifierProvider).value() ==
                   ConnectionStatus::connected();
        },
        20000));
    // The core measures its outbounds right after the start: the button
    // reads "Connected" with no tap.
    ASSERT_TRUE(processEventsUntil([&] { return labelText() == "Connected"; }, 20000))
        << labelText().toStdString();
    ASSERT_TRUE(processEventsUntil(
        [&] { return item(QStringLiteral("activeProxyFooter")) != nullptr; }, 10000));
    render(QStringLiteral("home-connected.png"));

    showPage(QStringLiteral("features/proxy/widget/ProxiesOverviewPage.qml"));
    QQuickItem* grid = nullptr;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            grid = item(QStringLiteral("proxiesGrid"));
            return grid && grid->property("count").toInt() > 0;
        },
        15000));
    const auto* model = grid->property("model").value<QObject*>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->property("groupTag").toString(), "select");
    EXPECT_EQ(grid->property("count").toInt(), 3);
    render(QStringLiteral("proxies.png"));
}

}  // namespace
}  // namespace velqor
