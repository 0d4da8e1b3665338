#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "bootstrap/FeatureBindings.h"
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

// The stored profiles in a private directory, over the given overrides.
class RouterInputOverridesTest : public ::testing::Test {
  protected:
    void open(std::vector<Override> overrides) {
        ASSERT_TRUE(dir.isValid());
        overrides.push_back(appDirectoriesProvider.overrideWithValue(
            Directories{dir.path(), QDir::tempPath(), dir.path()}));
        holders = std::make_unique<ProviderContainer>(std::move(overrides));
        runTask(holders->future(appDirectoriesProvider));
    }
    void storeProfile() {
        auto entry =
            ProfileEntriesCompanion::insert(QStringLiteral("p1"), ProfileType::local, true,
                                            QStringLiteral("One"), QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(runTask(holders->read(profileDataSourceProvider)->insert(entry)));
    }

    QTemporaryDir dir;
    std::unique_ptr<ProviderContainer> holders;
};

// On a wide window the "profiles" branch appears with the first stored
// profile, through the override start-up plugs into the router's input.
TEST_F(RouterInputOverridesTest, TheProfilesBranchAppearsWithTheFirstProfile) {
    auto overrides = RouterInputOverrides::all();
    overrides.push_back(routerIsMobileProvider.overrideWithValue(false));
    ASSERT_NO_FATAL_FAILURE(open(std::move(overrides)));
    auto sub = holders->subscribe(routingConfigNotifierProvider);
    const auto hasProfiles = [&] {
        return holders->read(routingConfigNotifierProvider).branches.contains("profiles");
    };
    // Loading counts as no profile; so does an empty table.
    EXPECT_FALSE(hasProfiles());
    EXPECT_FALSE(holders->read(routerHasAnyProfileProvider));
    ASSERT_TRUE(processEventsUntil([&] { return holders->read(hasAnyProfileProvider).isData(); }));
    EXPECT_FALSE(hasProfiles());

    ASSERT_NO_FATAL_FAILURE(storeProfile());
    ASSERT_TRUE(processEventsUntil(hasProfiles));
}

// Start-up binds the router through featureBindings(), which carries the
// router's inputs too.
TEST_F(RouterInputOverridesTest, FeatureBindingsCarryThem) {
    ASSERT_NO_FATAL_FAILURE(open(featureBindings()));
    auto sub = holders->subscribe(routerHasAnyProfileProvider);
    ASSERT_TRUE(processEventsUntil([&] { return holders->read(hasAnyProfileProvider).isData(); }));
    EXPECT_FALSE(holders->read(routerHasAnyProfileProvider));

    ASSERT_NO_FATAL_FAILURE(storeProfile());
    ASSERT_TRUE(processEventsUntil([&] { return holders->read(routerHasAnyProfileProvider); }));
}

}  // namespace
}  // namespace velqor
