#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/analytics/AnalyticsController.h"
#include "core/analytics/ErrorReportingLogSink.h"
#include "core/app_info/BuildAddresses.h"
#include "core/logger/Logger.h"
#include "core/logger/LoggerController.h"
#include "core/state/Holders.h"
#include "support/FakeErrorReportingClient.h"
#include "support/FakePlatformRegistry.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::testing::FakeErrorReportingClient;
using velqor::testing::FakePlatformRegistry;
using velqor::testing::runTask;

namespace {

class AnalyticsControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(logDir.isValid());
        LoggerController::init(logDir.filePath(QStringLiteral("app.log")));
        platform.registry.publish<platform::ErrorReportingClient>(client);
    }

    AnalyticsController& controller() { return container.notifier(analyticsControllerProvider); }
    bool start() { return runTask(container.future(analyticsControllerProvider)); }
    int analyticsPrinters() const {
        int count = 0;
        for (const auto& name : LoggerController::instance()->printerNames()) {
            count += name == QStringLiteral("analytics");
        }
        return count;
    }

    QTemporaryDir logDir;
    FakePlatformRegistry platform;
    std::shared_ptr<FakeErrorReportingClient> client = std::make_shared<FakeErrorReportingClient>();
    ProviderContainer container{{platform.override()}};
};

TEST_F(AnalyticsControllerTest, OnByDefaultWithoutWritingTheSwitch) {
    EXPECT_TRUE(start());
    runTask(controller().enableAnalytics());  // what start-up's "analytics" step does

    EXPECT_TRUE(controller().isEnabled());
    EXPECT_FALSE(platform.plain->values.contains(QStringLiteral("enable_analytics")));
    EXPECT_EQ(platform.plain->writes, 0);
    EXPECT_EQ(analyticsPrinters(), 1);
    ASSERT_EQ(client->initOptions.size(), 1);
    const auto& options = client->initOptions[0];
    EXPECT_EQ(options.address, BuildAddresses::errorReporting());
    EXPECT_FALSE(options.debug);
    EXPECT_TRUE(options.serverName.isEmpty());
    EXPECT_TRUE(options.attachThreads);
    EXPECT_DOUBLE_EQ(options.tracesSampleRate, 0.2);
    EXPECT_TRUE(options.integrations.contains(QString::fromLatin1(ErrorReportingLogSink::name)));
}

TEST_F(AnalyticsControllerTest, AStoredValueOfAnotherKindReadsAsOn) {
    platform.plain->values.insert(QStringLiteral("enable_analytics"), QStringLiteral("no"));
    EXPECT_TRUE(start());
}

TEST_F(AnalyticsControllerTest, StoredOffStaysOff) {
    platform.plain->values.insert(QStringLiteral("enable_analytics"), false);
    EXPECT_FALSE(start());
    EXPECT_EQ(client->inits, 0);
}

TEST_F(AnalyticsControllerTest, OffAndOnAgainLeavesOneAnalyticsPrinter) {
    start();
    runTask(controller().enableAnalytics());
    runTask(controller().disableAnalytics());

    EXPECT_FALSE(controller().isEnabled());
    EXPECT_EQ(analyticsPrinters(), 0);
    EXPECT_EQ(client->closes, 1);
    EXPECT_EQ(platform.plain->values.value(QStringLiteral("enable_analytics")),
              platform::PreferenceValue(false));

    runTask(controller().enableAnalytics());
    EXPECT_TRUE(controller().isEnabled());
    EXPECT_EQ(analyticsPrinters(), 1);
    EXPECT_EQ(client->inits, 2);
    EXPECT_EQ(platform.plain->values.value(QStringLiteral("enable_analytics")),
              platform::PreferenceValue(true));

    // The new sink reports through the restarted client.
    Logger::named(QStringLiteral("Somewhere")).error(QStringLiteral("it broke"));
    ASSERT_EQ(client->events.size(), 1u);
    EXPECT_EQ(client->events[0].event["message"]["formatted"], "it broke");
}

TEST_F(AnalyticsControllerTest, AClientThatDoesNotStartFailsAndLeavesTheSwitchLoading) {
    start();
    client->failInit = true;
    EXPECT_ANY_THROW(runTask(controller().enableAnalytics()));
    EXPECT_TRUE(container.read(analyticsControllerProvider).isLoading());

    // Switching from loading does nothing.
    client->failInit = false;
    runTask(controller().enableAnalytics());
    runTask(controller().disableAnalytics());
    EXPECT_EQ(client->inits, 1);
    EXPECT_EQ(client->closes, 0);
}

}  // namespace
