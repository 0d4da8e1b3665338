#include <gtest/gtest.h>

#include <QUrl>

#include "core/state/Holders.h"
#include "features/log/data/LogPathResolverProvider.h"
#include "features/log/widget/LogsPageModel.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeShareService.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using testing::runTask;

// The share menu hands the file's address to the platform's share facility:
// box.log for the core's log, app.log for the application's.
TEST(LogsPageModelTest, ShareMenuOffersTheCoreLogThenTheAppLog) {
    testing::FakePlatformRegistry platform;
    auto share = std::make_shared<testing::FakeShareService>();
    platform.registry.publish<platform::ShareService>(share);
    ProviderContainer container(
        {platform.override(), logPathResolverProvider.overrideWithValue(
                                  LogPathResolver(QStringLiteral("/data/Velqor")))});
    LogsPageModel model;
    model.setContainer(&container);

    runTask(model.shareCoreLogs());
    runTask(model.shareAppLogs());
    ASSERT_EQ(share->offers.size(), 2);
    EXPECT_EQ(share->offers[0], QStringList{"/data/Velqor/box.log"});
    EXPECT_EQ(share->offers[1], QStringList{"/data/Velqor/app.log"});

    // A refused offer shows nothing and throws nothing.
    share->throwOnShare = true;
    EXPECT_NO_THROW(runTask(model.shareAppLogs()));
}

}  // namespace
}  // namespace velqor
