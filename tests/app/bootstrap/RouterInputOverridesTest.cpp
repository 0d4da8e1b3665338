#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "bootstrap/RouterInputOverrides.h"
#include "core/db/DbProvider.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/router/RoutingConfigProvider.h"
#include "core/state/Holders.h"
#include "features/profile/data/ProfileDataSourceProvider.h"
#include "features/profile/notifier/HasAnyProfileProvider.h"
#include "support/EventLoop.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using testing::processEventsUntil;
using testing::runTask;

// On a wide window the "profiles" branch appears with the first stored
// profile, through the override start-up plugs into the router's input.
TEST(RouterInputOverrides, TheProfilesBranchAppearsWithTheFirstProfile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto overrides = RouterInputOverrides::all();
    overrides.push_back(routerIsMobileProvider.overrideWithValue(false));
    overrides.push_back(appDirectoriesProvider.overrideWithValue(
        Directories{dir.path(), QDir::tempPath(), dir.path()}));
    ProviderContainer holders(overrides);
    runTask(holders.future(appDirectoriesProvider));
    auto sub = holders.subscribe(routingConfigNotifierProvider);
    const auto hasProfiles = [&] {
        return holders.read(routingConfigNotifierProvider).branches.contains("profiles");
    };
    // Loading counts as no profile; so does an empty table.
    EXPECT_FALSE(hasProfiles());
    EXPECT_FALSE(holders.read(routerHasAnyProfileProvider));
    ASSERT_TRUE(processEventsUntil([&] { return holders.read(hasAnyProfileProvider).isData(); }));
    EXPECT_FALSE(hasProfiles());

    auto entry =
        ProfileEntriesCompanion::insert(QStringLiteral("p1"), ProfileType::local, true,
                                        QStringLiteral("One"), QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(runTask(holders.read(profileDataSourceProvider)->insert(entry)));
    ASSERT_TRUE(processEventsUntil(hasProfiles));
}

}  // namespace
}  // namespace velqor
