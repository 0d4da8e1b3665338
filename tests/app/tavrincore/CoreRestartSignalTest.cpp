/*
 * Tests the core restart signal, a counter whose raises rebuild the providers that watch it. One
 * test counts the rebuilds of a follower, the other shows that the count is lost once nothing
 * listens.
 */
#include <gtest/gtest.h>

#include "core/state/Holders.h"
#include "support/EventLoop.h"
#include "tavrincore/CoreRestartSignalProvider.h"

namespace velqor {
namespace {

int builds = 0;

// A holder that follows a core stream: it opens it anew at every raise.
inline const Provider<int> restartFollowerProvider{"restartFollowerProvider", [](Ref ref) {
                                                       ++builds;
                                                       return ref.watch(coreRestartSignalProvider);
                                                   }};

TEST(CoreRestartSignalTest, EachRaiseRebuildsItsWatchers) {
    // The counter lives as long as the program, so a repeated run would otherwise not start at
    // zero.
    builds = 0;
    ProviderContainer container;
    std::vector<int> seen;
    auto subscription = container.listen(
        restartFollowerProvider,
        [&](const std::optional<int>&, const int& next) { seen.push_back(next); }, true);
    EXPECT_EQ(builds, 1);

    // restart() returns the count from before the raise: 0 and 1 here, while the watcher sees 1
    // and 2 after its initial 0.
    EXPECT_EQ(container.notifier(coreRestartSignalProvider).restart(), 0);
    EXPECT_EQ(container.notifier(coreRestartSignalProvider).restart(), 1);

    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(builds, 3);
}

TEST(CoreRestartSignalTest, UnwatchedSignalStartsAgainAtZero) {
    ProviderContainer container;
    EXPECT_EQ(container.notifier(coreRestartSignalProvider).restart(), 0);
    EXPECT_EQ(container.read(coreRestartSignalProvider), 1);
    // The unwatched provider is disposed of from the event loop, not right after the read, so
    // events have to run first.
    testing::processEventsUntil([&] { return !container.exists(coreRestartSignalProvider); }, 1000);
    EXPECT_FALSE(container.exists(coreRestartSignalProvider));
    EXPECT_EQ(container.read(coreRestartSignalProvider), 0);
}

}  // namespace
}  // namespace velqor
