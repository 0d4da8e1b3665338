#include <gtest/gtest.h>

#include "bootstrap/FeatureBindings.h"
#include "core/http_client/HttpClientProvider.h"
#include "core/logger/LogRoot.h"
#include "core/state/Holders.h"
#include "features/settings/data/ConfigOptions.h"
#include "support/FakePlatformRegistry.h"
#include "support/RecordingLogPrinter.h"
#include "support/RunTask.h"
#include "support/TestAppInfo.h"

using namespace velqor;
using velqor::testing::FakePlatformRegistry;
using velqor::testing::runTask;

using velqor::testing::testAppInfo;

namespace {
// As start-up makes it: the proxy port follows the core option "mixed-port".
std::vector<Override> httpClientOverrides(FakePlatformRegistry& platform) {
    std::vector<Override> all = featureBindings();
    all.push_back(platform.override());
    all.push_back(appInfoProvider.overrideWithValue(testAppInfo()));
    return all;
}
}  // namespace

TEST(HttpClientProviderTest, TheSharedClientFollowsTheMixedPort) {
    auto recorder = std::make_shared<velqor::testing::RecordingLogPrinter>();
    LogRoot::configure(LoggerLevel::all, recorder);
    FakePlatformRegistry platform;
    platform.plain->values.insert(QStringLiteral("mixed-port"), qint64(23456));
    ProviderContainer container(httpClientOverrides(platform));
    runTask(container.future(preferencesStoreProvider));
    runTask(container.future(appInfoProvider));

    const auto client = container.read(httpClientProvider);
    ASSERT_TRUE(client);
    EXPECT_EQ(container.read(httpClientProvider), client);
    EXPECT_EQ(client->timeout(), std::chrono::seconds(15));
    EXPECT_EQ(client->userAgent(), testAppInfo().userAgent());
    EXPECT_EQ(client->port(), 23456);

    runTask(container.notifier(ConfigOptions::mixedPort).update(40000));
    EXPECT_EQ(client->port(), 40000);
    EXPECT_EQ(recorder->records.back().message, QStringLiteral("setting proxy port: [40000]"));
}

TEST(HttpClientProviderTest, TheDefaultPortIs12334) {
    FakePlatformRegistry platform;
    ProviderContainer container(httpClientOverrides(platform));
    runTask(container.future(preferencesStoreProvider));
    runTask(container.future(appInfoProvider));
    EXPECT_EQ(container.read(httpClientProvider)->port(), 12334);
}

TEST(HttpClientProviderTest, WithoutTheCoreOptionTheClientHasNoProxyPort) {
    FakePlatformRegistry platform;
    ProviderContainer container(
        {platform.override(), appInfoProvider.overrideWithValue(testAppInfo())});
    runTask(container.future(appInfoProvider));
    EXPECT_EQ(container.read(httpClientProvider)->port(), 0);
}
