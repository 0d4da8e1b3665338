#include <gtest/gtest.h>

#include "core/state/Holders.h"
#include "features/profile/data/ProfileParserProvider.h"
#include "support/FakePlatformRegistry.h"
#include "support/RunTask.h"
#include "support/TestAppInfo.h"

using namespace velqor;
using velqor::testing::FakePlatformRegistry;
using velqor::testing::runTask;

using velqor::testing::testAppInfo;

TEST(ProfileParserProviderTest, OneParserThatFollowsTheXrayOption) {
    FakePlatformRegistry platform;
    ProviderContainer container(
        {platform.override(), appInfoProvider.overrideWithValue(testAppInfo())});
    runTask(container.future(preferencesStoreProvider));
    runTask(container.future(appInfoProvider));

    const auto parser = container.read(profileParserProvider);
    ASSERT_TRUE(parser);
    EXPECT_EQ(container.read(profileParserProvider), parser);
    EXPECT_EQ(parser->limits().maxBodyBytes, 16 * 1024 * 1024);
    EXPECT_EQ(parser->limits().maxLinkLines, 1000);
    // A minute for one download, retries included, and one for an expansion.
    EXPECT_EQ(parser->limits().downloadTime.count(), 60000);
    EXPECT_EQ(parser->limits().expansionTime.count(), 60000);
    EXPECT_EQ(parser->downloadUserAgent(), std::nullopt);

    runTask(container.notifier(ConfigOptions::useXrayCoreWhenPossible).update(true));
    const QString agent = testAppInfo().userAgent();
    ASSERT_TRUE(agent.contains(QStringLiteral("Velqor")));
    EXPECT_EQ(parser->downloadUserAgent(),
              QString(agent).replace(QStringLiteral("Velqor"), QStringLiteral("VelqorX")));
    EXPECT_EQ(container.read(profileParserProvider), parser);
}
