#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <map>
#include <tuple>

#include "bootstrap/FeatureBindings.h"
#include "core/localization/Strings.h"
#include "core/localization/TranslationsProvider.h"
#include "core/router/PageRegistry.h"
#include "core/state/Holders.h"
#include "features/common/notifier/DialogNotifierProvider.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/log/notifier/LogsOverviewNotifierProvider.h"
#include "features/profile/notifier/ActiveProfileProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "integration/CoreProfileConfig.h"
#include "support/ConnectionOverCore.h"
#include "support/EventLoop.h"
#include "support/FakeDialogNotifier.h"
#include "support/FakePlatformRegistry.h"
#include "support/MessageCapture.h"
#include "support/ProfileValues.h"
#include "support/RunTask.h"

// The logs page over the core while the user connects and
// disconnects and opens the page between times, as the app does it: the
// connection sets the core up and starts it, each start raises the restart
// signal and the page's holder watches the core's log again.

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

class LogsAcrossReconnectsOverCoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testing::ConnectionOverCore::prepare(holders));
        ASSERT_TRUE(runTask(holders.future(translationsProvider)));
        runTask(holders.notifier(ConfigOptions::logLevel).update(LogLevel::info));
        EXPECT_EQ(testing::storeTwoLinkConfig(holders, QStringLiteral("p1")), QString());
        profiles->add(testing::localProfile(QStringLiteral("p1"), QStringLiteral("p1")));
        testing::ConnectionOverCore::watch(holders, keep);
        ASSERT_TRUE(
            testing::ConnectionOverCore::waitFor(holders, ConnectionStatus::disconnected()));
    }

    void TearDown() override {
        view.reset();
        if (holders.read(connectionNotifierProvider).value() == ConnectionStatus::connected()) {
            toggle(ConnectionStatus::disconnected());
        }
        keep.clear();
        EXPECT_EQ(messages.warnings(), QStringList());
    }

    std::vector<Override> overrides() {
        std::vector<Override> all = featureBindings();
        all.push_back(platform.override());
        all.push_back(activeProfileProvider.overrideWith(
            [profiles = profiles](Ref) -> StreamPtr<std::optional<ProfileEntity>> {
                return profiles;
            }));
        all.push_back(overCore.noHelper());
        all.push_back(dialogNotifierProvider.overrideWith(
            [] { return std::make_unique<testing::FakeDialogNotifier>(); }));
        return all;
    }

    void toggle(const ConnectionStatus& to) {
        runTask(holders.notifier(connectionNotifierProvider).toggleConnection(), 15000);
        ASSERT_TRUE(testing::ConnectionOverCore::waitFor(holders, to));
    }

    // Opens the logs page and waits until it shows a list.
    void open() {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        holders.exposeTo(*view->engine());
        view->engine()->rootContext()->setContextProperty(QStringLiteral("Strings"), &strings);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(480, 640);
        view->setSource(PageRegistry::pageUrl(QStringLiteral("LogsPage")));
        ASSERT_EQ(view->status(), QQuickView::Ready)
            << view->errors().value(0).toString().toStdString();
        view->show();
    }
    void back() { view.reset(); }

    const std::vector<LogEntity>& rows() {
        return holders.notifier(logsOverviewNotifierProvider).items()->entries();
    }
    int rowsHolding(const QString& text) {
        int count = 0;
        for (const auto& entry : rows()) {
            count += entry.message.contains(text) ? 1 : 0;
        }
        return count;
    }
    // Waits until the page shows `starts` records of a core start.
    bool showsStarts(int starts) {
        return processEventsUntil(
            [&] { return rowsHolding(QStringLiteral("core started with")) == starts; }, 15000);
    }

    testing::MessageCapture messages;
    testing::FakePlatformRegistry platform;
    testing::ConnectionOverCore overCore;
    std::shared_ptr<ReplaySubject<std::optional<ProfileEntity>>> profiles =
        ReplaySubject<std::optional<ProfileEntity>>::create();
    ProviderContainer holders{overrides()};
    std::vector<Subscription> keep;
    Strings strings;
    std::unique_ptr<QQuickView> view;
};

// Connect, open the logs, back; disconnect, open, back; connect again, open:
// every record of the core reaches the page once, whatever the number of
// reconnects and visits.
TEST_F(LogsAcrossReconnectsOverCoreTest, EachRecordShowsOnce) {
    toggle(ConnectionStatus::connected());
    open();
    ASSERT_TRUE(showsStarts(1));
    back();
    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE(start);
        toggle(ConnectionStatus::disconnected());
        open();
        ASSERT_TRUE(processEventsUntil(
            [&] { return rowsHolding(QStringLiteral("core stopped")) == start - 1; }, 15000));
        back();
        toggle(ConnectionStatus::connected());
        open();
        ASSERT_TRUE(showsStarts(start));
        back();
    }

    std::map<std::tuple<qint64, QString>, int> seen;
    for (const auto& entry : rows()) {
        ++seen[{entry.time.time_since_epoch().count(), entry.message}];
    }
    for (const auto& [record, count] : seen) {
        EXPECT_EQ(count, 1) << std::get<1>(record).toStdString();
    }
    EXPECT_EQ(rowsHolding(QStringLiteral("core started with")), 3);
}

}  // namespace
}  // namespace velqor
