/*
 * Checks when an auto-dispose holder goes away and what holds it back: a listener that returns, a
 * watching holder, an open keep-alive link or a dispose delay. Disposal is driven by the fake
 * clock, so nothing disappears until a test advances it, and a bare advance() stands for the next
 * turn. The build and disposal counters complement exists(), which can't tell a holder that was
 * kept from one that was disposed and built again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "core/state/Holders.h"
#include "support/FakeTimerScheduler.h"
#include "support/TestValueNotifier.h"

using namespace std::chrono_literals;
using namespace velqor;
using velqor::testing::FakeTimerScheduler;

namespace {

// Both counters are shared by sourceProvider and delayedProvider. The counts stay unambiguous
// because no test uses the two together.
int sourceBuilds = 0;
int sourceDisposals = 0;
const Provider<int> sourceProvider{"testAutoSourceProvider",
                                   [](Ref ref) {
                                       ++sourceBuilds;
                                       // Registered from inside the build, so the callback belongs
                                       // to that build and runs when it ends.
                                       ref.onDispose([] { ++sourceDisposals; });
                                       return 1;
                                   },
                                   {.autoDispose = true}};

const Provider<int> keptProvider{"testKeptProvider", [](Ref) { return 1; }};

// Its watch is what keeps sourceProvider in use: the source has no other listener in the test that
// subscribes here.
const Provider<int> derivedProvider{"testAutoDerivedProvider",
                                    [](Ref ref) { return ref.watch(sourceProvider) + 1; },
                                    {.autoDispose = true}};

// Kept outside the build so that a test can close the link later; SetUp empties it before each
// test.
std::optional<KeepAliveLink> heldLink;
const Provider<int> linkedProvider{"testLinkedProvider",
                                   [](Ref ref) {
                                       heldLink = ref.keepAlive();
                                       return 1;
                                   },
                                   {.autoDispose = true}};

using TriggerNotifier = velqor::testing::TestValueNotifier<int>;
const NotifierProvider<TriggerNotifier> triggerProvider{"testTriggerProvider"};

// Watches an auto-dispose holder and a trigger: a trigger change rebuilds it.
const Provider<int> rewatchingProvider{
    "testRewatchingProvider",
    [](Ref ref) { return ref.watch(sourceProvider) + ref.watch(triggerProvider); }};

const Provider<int> delayedProvider{"testDelayedProvider",
                                    [](Ref ref) {
                                        ++sourceBuilds;
                                        // The delay is set by the build itself, so it is in force
                                        // before the first listener can leave.
                                        RefLifeCycle::disposeDelay(ref, 15s);
                                        ref.onDispose([] { ++sourceDisposals; });
                                        return 1;
                                    },
                                    {.autoDispose = true}};

class AutoDisposeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sourceBuilds = 0;
        sourceDisposals = 0;
        heldLink.reset();
    }
    // The container points to the clock, so the clock is declared first and destroyed last.
    FakeTimerScheduler clock;
    ProviderContainer container{{}, {}, &clock};
};

TEST_F(AutoDisposeTest, DisposedAfterTheLastListenerLeaves) {
    std::optional<Subscription> subscription = container.subscribe(sourceProvider);
    // A turn passes while the listener is present, to show that the clock alone does not dispose a
    // holder in use.
    clock.advance();
    EXPECT_TRUE(container.exists(sourceProvider));

    subscription.reset();
    EXPECT_TRUE(container.exists(sourceProvider)) << "disposal waits for the next turn";
    clock.advance();
    EXPECT_FALSE(container.exists(sourceProvider));
    EXPECT_EQ(sourceDisposals, 1);

    { auto kept = container.subscribe(keptProvider); }
    clock.advance();
    EXPECT_TRUE(container.exists(keptProvider)) << "not auto-dispose: kept";
}

TEST_F(AutoDisposeTest, AListenerThatComesBackAtOnceKeepsIt) {
    std::optional<Subscription> first = container.subscribe(sourceProvider);
    first.reset();
    // No turn passes between the loss and the new subscription, so the holder has a listener again
    // by the time disposal is considered. One build proves it is the same holder rather than a
    // fresh one.
    auto second = container.subscribe(sourceProvider);
    clock.advance();
    EXPECT_TRUE(container.exists(sourceProvider));
    EXPECT_EQ(sourceBuilds, 1);
}

TEST_F(AutoDisposeTest, AReadWithoutListenersIsDisposedOnTheNextTurn) {
    // A read leaves no listener behind, so the holder is due for disposal from the start, without
    // any subscription having come and gone.
    EXPECT_EQ(container.read(sourceProvider), 1);
    EXPECT_TRUE(container.exists(sourceProvider));
    clock.advance();
    EXPECT_FALSE(container.exists(sourceProvider));
}

TEST_F(AutoDisposeTest, AChainGoesWhenItsTopGoes) {
    std::optional<Subscription> subscription = container.subscribe(derivedProvider);
    subscription.reset();
    // One advance is enough for both levels: disposing the derived holder ends its watch, and the
    // source follows within the same call.
    clock.advance();
    EXPECT_FALSE(container.exists(derivedProvider));
    EXPECT_FALSE(container.exists(sourceProvider)) << "nothing watches the source any more";
}

TEST_F(AutoDisposeTest, ARebuildThatWatchesAgainDoesNotDisposeOrRebuildTheWatched) {
    auto subscription = container.subscribe(rewatchingProvider);
    // The rebuild watches both holders afresh. The source has to survive that renewal, hence one
    // build and no disposal, and the result is 1 + 5 = 6.
    container.notifier(triggerProvider).set(5);
    clock.advance();
    EXPECT_EQ(container.read(rewatchingProvider), 6);
    EXPECT_TRUE(container.exists(sourceProvider));
    EXPECT_EQ(sourceBuilds, 1);
    EXPECT_EQ(sourceDisposals, 0);
}

TEST_F(AutoDisposeTest, AKeepAliveLinkHoldsItUntilClosed) {
    container.read(linkedProvider);
    // There is no listener here, so only the link can be keeping the holder through this turn. The
    // same advance after close() removes it.
    clock.advance();
    EXPECT_TRUE(container.exists(linkedProvider));
    ASSERT_TRUE(heldLink && heldLink->isOpen());
    heldLink->close();
    clock.advance();
    EXPECT_FALSE(container.exists(linkedProvider));
}

TEST_F(AutoDisposeTest, DisposeDelayKeepsTheHolderForTheDurationAfterTheLastListener) {
    std::optional<Subscription> subscription = container.subscribe(delayedProvider);
    clock.advance();
    subscription.reset();
    // Probes both sides of the limit: at 14,999 ms the holder is still there, and the next
    // millisecond completes the 15 s.
    clock.advance(14999ms);
    EXPECT_TRUE(container.exists(delayedProvider));
    clock.advance(1ms);
    EXPECT_FALSE(container.exists(delayedProvider));
    EXPECT_EQ(sourceDisposals, 1);
}

TEST_F(AutoDisposeTest, DisposeDelayTwoLossesWithinTheDurationCountFromTheSecond) {
    std::optional<Subscription> subscription = container.subscribe(delayedProvider);
    subscription.reset();  // first loss at 0 s
    clock.advance(10s);
    subscription = container.subscribe(delayedProvider);
    clock.advance(2s);
    subscription.reset();  // second loss at 12 s
    // This reaches 26.999 s, well past 15 s from the first loss. The second loss at 12 s moved the
    // end to 27 s, which the last millisecond reaches.
    clock.advance(14999ms);
    EXPECT_TRUE(container.exists(delayedProvider)) << "15 s after the first loss is not enough";
    clock.advance(1ms);
    EXPECT_FALSE(container.exists(delayedProvider));
    EXPECT_EQ(sourceBuilds, 1);
}

TEST_F(AutoDisposeTest, DisposeDelayAListenerComingBackWithinTheDurationKeepsIt) {
    std::optional<Subscription> subscription = container.subscribe(delayedProvider);
    subscription.reset();
    clock.advance(14s);
    auto back = container.subscribe(delayedProvider);
    // Runs far beyond the moment at 15 s when the abandoned countdown would have ended, to show
    // that the returning listener really cancelled it.
    clock.advance(60s);
    EXPECT_TRUE(container.exists(delayedProvider));
    EXPECT_EQ(sourceDisposals, 0);
}

TEST_F(AutoDisposeTest, DisposeDelayAlsoCountsDownForAHolderNobodyListensTo) {
    // The read alone starts the countdown: 14 s and then 1 s add up to the full delay, although no
    // listener was ever lost.
    container.read(delayedProvider);
    clock.advance(14s);
    EXPECT_TRUE(container.exists(delayedProvider));
    clock.advance(1s);
    EXPECT_FALSE(container.exists(delayedProvider));
}

}  // namespace
