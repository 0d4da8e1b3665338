#include <gtest/gtest.h>

#include "core/app_info/AppInfoProvider.h"
#include "core/state/Holders.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::testing::runTask;

TEST(AppInfoProviderTest, LoadsTheInformationInTheInjectedEnvironment) {
    ProviderContainer container({environmentProvider.overrideWithValue(Environment::dev)});
    const auto info = runTask(container.future(appInfoProvider));
    EXPECT_EQ(info, AppInfo::load(Environment::dev));
    EXPECT_EQ(info.environment, Environment::dev);
    EXPECT_EQ(info.operatingSystem, "linux");
}

TEST(AppInfoProviderTest, FailsWithoutAnEnvironment) {
    ProviderContainer container;
    try {
        runTask(container.future(appInfoProvider));
        FAIL() << "loaded without an environment";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "override environmentProvider");
    }
    EXPECT_TRUE(container.read(appInfoProvider).hasError());
}
