/*
 * Exercises the synchronous rules of ProviderContainer: one cached instance per holder, rebuilds
 * through watch, callbacks through listen, family keys, overrides, invalidation, cycles and
 * teardown. Most tests change one counter notifier and observe the holders that depend on it
 * through their values and their build or disposal counts. Each test makes its own container, so
 * holder state never carries over; the global counters do, and SetUp clears them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/app_info/EnvironmentProvider.h"
#include "core/state/Holders.h"
#include "support/FakeTimerScheduler.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::testing::FakeTimerScheduler;
using velqor::testing::runTask;

namespace {

class CounterNotifier : public Notifier<int> {
    Q_OBJECT

  public:
    void set(int value) { setState(value); }
    // Asks the container to rebuild this notifier from within, the counterpart of calling
    // invalidate() from outside.
    void reset() { ref().invalidateSelf(); }
    // A member rather than a global, so a count of 2 proves that one object was built twice and
    // not replaced by a second object.
    int builds = 0;

  protected:
    int build() override {
        ++builds;
        return 0;
    }
};

class FakeCounterNotifier : public CounterNotifier {
    Q_OBJECT

  protected:
    // Does not call the base build, so builds stays 0; the value 100 can't be mistaken for the
    // real notifier's initial 0.
    int build() override { return 100; }
};

const NotifierProvider<CounterNotifier> counterProvider{"testCounterProvider"};

int doubledBuilds = 0;
const Provider<int> doubledProvider{"testDoubledProvider", [](Ref ref) {
                                        ++doubledBuilds;
                                        return ref.watch(counterProvider) * 2;
                                    }};

int readerBuilds = 0;
std::vector<std::pair<std::optional<int>, int>> heard;
const Provider<int> listenerProvider{
    "testListenerProvider", [](Ref ref) {
        ++readerBuilds;
        // listen() registers a callback without making this holder depend on the counter. The
        // previous value is optional because a callback can also fire before there is one.
        ref.listen(counterProvider, [](const std::optional<int>& previous, const int& next) {
            heard.emplace_back(previous, next);
        });
        // Takes the value once, so the result stays at what the counter held during this build.
        return ref.read(counterProvider);
    }};

const ProviderFamily<Provider<QString>, int> labelFamily{
    "testLabelFamily", [](Ref, int id) { return QStringLiteral("label %1").arg(id); }};

int disposals = 0;
const Provider<int> disposingProvider{"testDisposingProvider", [](Ref ref) {
                                          // Registered anew by every build, so disposals counts
                                          // finished builds and not just destroyed holders.
                                          ref.onDispose([] { ++disposals; });
                                          return ref.watch(counterProvider);
                                      }};

// Its first build changes what it watches: it must see the new value.
const Provider<int> selfFeedingProvider{"testSelfFeedingProvider", [](Ref ref) {
                                            const int value = ref.watch(counterProvider);
                                            // The condition ends the cycle of change and rebuild:
                                            // the next build sees 1 and leaves the counter alone.
                                            if (value == 0) {
                                                ref.notifier(counterProvider).set(1);
                                            }
                                            return value;
                                        }};

// a -> b -> a
extern const Provider<int> cycleB;
// The extern declaration lets this lambda name cycleB before its definition. The lambda only uses
// it when a build runs, after both constants exist.
const Provider<int> cycleA{"testCycleA", [](Ref ref) { return ref.watch(cycleB) + 1; }};
const Provider<int> cycleB{"testCycleB", [](Ref ref) { return ref.watch(cycleA) + 1; }};

const FutureProvider<QString> environmentTextProvider{
    "testEnvironmentTextProvider", [](Ref ref) -> QCoro::Task<QString> {
        // If the watch throws, the exception ends up in the task instead of reaching the reader,
        // and the holder shows it as an error state.
        co_return environmentName(ref.watch(environmentProvider));
    }};

class ProviderContainerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        doubledBuilds = 0;
        readerBuilds = 0;
        heard.clear();
        disposals = 0;
    }
    // Containers are locals of the tests, so they are destroyed before this clock they point to.
    FakeTimerScheduler clock;
};

TEST_F(ProviderContainerTest, AWatcherIsRebuiltWhenTheWatchedHolderChanges) {
    ProviderContainer container({}, {}, &clock);
    EXPECT_EQ(container.read(doubledProvider), 0);
    EXPECT_EQ(doubledBuilds, 1);

    auto& counter = container.notifier(counterProvider);
    counter.set(3);
    // Counted before the next read: the watcher is rebuilt by the change itself and not when
    // somebody asks for it.
    EXPECT_EQ(doubledBuilds, 2);
    EXPECT_EQ(container.read(doubledProvider), 6);

    counter.set(3);
    EXPECT_EQ(doubledBuilds, 2) << "an equal state notifies nobody";
    EXPECT_EQ(&container.notifier(counterProvider), &counter) << "one instance for everyone";
    EXPECT_EQ(counter.builds, 1);
}

TEST_F(ProviderContainerTest, AListenerHearsChangesWithoutRebuildingItsHolder) {
    ProviderContainer container({}, {}, &clock);
    EXPECT_EQ(container.read(listenerProvider), 0);
    container.notifier(counterProvider).set(1);
    container.notifier(counterProvider).set(2);
    EXPECT_EQ(readerBuilds, 1);
    EXPECT_EQ(container.read(listenerProvider), 0) << "read does not subscribe";
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(std::optional<int>(0), 1));
    EXPECT_EQ(heard[1], std::make_pair(std::optional<int>(1), 2));
}

TEST_F(ProviderContainerTest, ContainerListenFiresImmediatelyAndStopsWithItsSubscription) {
    ProviderContainer container({}, {}, &clock);
    std::vector<std::pair<std::optional<int>, int>> calls;
    std::optional<Subscription> subscription = container.listen(
        counterProvider,
        [&](const std::optional<int>& previous, const int& next) {
            calls.emplace_back(previous, next);
        },
        true);
    container.notifier(counterProvider).set(5);
    subscription.reset();
    container.notifier(counterProvider).set(6);
    ASSERT_EQ(calls.size(), 2u);
    // The immediate call has no previous value, so it arrives as nothing and 0. The change to 5
    // follows as 0 and 5; the change to 6 comes after the subscription ended and is not heard.
    EXPECT_EQ(calls[0], std::make_pair(std::optional<int>(), 0));
    EXPECT_EQ(calls[1], std::make_pair(std::optional<int>(0), 5));
}

TEST_F(ProviderContainerTest, FamilyMembersAreKeyedByTheirArgument) {
    ProviderContainer container({}, {}, &clock);
    EXPECT_EQ(container.read(labelFamily(1)), QStringLiteral("label 1"));
    EXPECT_EQ(container.read(labelFamily(2)), QStringLiteral("label 2"));
    // The name leaves out the argument, so members of a family share it and only name and argument
    // together identify one.
    EXPECT_EQ(labelFamily(1).name(), QStringLiteral("testLabelFamily"));
    EXPECT_TRUE(container.exists(labelFamily(1))) << "a fresh declaration reaches the same member";
    EXPECT_FALSE(container.exists(labelFamily(3)));

    // The family-wide override covers member 1, while the override for member 2 takes precedence
    // for that one argument.
    ProviderContainer overridden(
        {labelFamily.overrideWith([](Ref, int id) { return QStringLiteral("fake %1").arg(id); }),
         labelFamily(2).overrideWithValue(QStringLiteral("only two"))},
        {}, &clock);
    EXPECT_EQ(overridden.read(labelFamily(1)), QStringLiteral("fake 1"));
    EXPECT_EQ(overridden.read(labelFamily(2)), QStringLiteral("only two"));
}

TEST_F(ProviderContainerTest, OverridesReplaceValuesAndNotifiers) {
    ProviderContainer container(
        {doubledProvider.overrideWithValue(42),
         counterProvider.overrideWith([] { return std::make_unique<FakeCounterNotifier>(); })},
        {}, &clock);
    // The fixed value replaces the build altogether: a real build would have doubled the
    // overridden counter's 100 to 200.
    EXPECT_EQ(container.read(doubledProvider), 42);
    EXPECT_EQ(container.read(counterProvider), 100);
    EXPECT_NE(dynamic_cast<FakeCounterNotifier*>(&container.notifier(counterProvider)), nullptr);
}

TEST_F(ProviderContainerTest, TheEnvironmentMustBeOverridden) {
    ProviderContainer root({environmentProvider.overrideWithValue(Environment::prod)}, {}, &clock);
    EXPECT_EQ(root.read(environmentProvider), Environment::prod);
    EXPECT_EQ(runTask(root.future(environmentTextProvider)), QStringLiteral("prod"));

    ProviderContainer bare({}, {}, &clock);
    // Caught by hand because the message is checked as well as the exception type.
    try {
        bare.read(environmentProvider);
        FAIL() << "reading without the override must fail";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "override environmentProvider");
    }
    // A holder that watches it fails the same way.
    const auto state = bare.read(environmentTextProvider);
    ASSERT_TRUE(state.hasError());
    EXPECT_EQ(state.error()->text, QStringLiteral("override environmentProvider"));
}

TEST_F(ProviderContainerTest, InvalidateRunsOnDisposeAndRebuildsTheSameNotifier) {
    ProviderContainer container({}, {}, &clock);
    auto& counter = container.notifier(counterProvider);
    counter.set(7);
    // Ends the current build and runs it again on the same object: the 7 is discarded and build()
    // supplies 0.
    container.invalidate(counterProvider);
    EXPECT_EQ(&container.notifier(counterProvider), &counter);
    EXPECT_EQ(counter.builds, 2);
    EXPECT_EQ(container.read(counterProvider), 0);

    container.read(disposingProvider);
    // Ends the first build, so one disposal. No read comes before the next change, yet that change
    // ends another build, which shows that invalidate() had already rebuilt the holder.
    container.invalidate(disposingProvider);
    EXPECT_EQ(disposals, 1);
    counter.set(1);  // a rebuild through a watched change ends the build too
    EXPECT_EQ(disposals, 2);
    EXPECT_EQ(container.read(disposingProvider), 1);
}

TEST_F(ProviderContainerTest, InvalidateSelfRebuildsAndWatchersFollow) {
    ProviderContainer container({}, {}, &clock);
    auto& counter = container.notifier(counterProvider);
    counter.set(4);
    EXPECT_EQ(container.read(doubledProvider), 8);
    // The counter falls from 4 back to 0, and the watcher follows from 8 to 0 just as for an
    // ordinary change.
    counter.reset();
    EXPECT_EQ(counter.builds, 2);
    EXPECT_EQ(container.read(doubledProvider), 0);
}

TEST_F(ProviderContainerTest, AChangeDuringAFirstBuildIsNotLost) {
    ProviderContainer container({}, {}, &clock);
    // The first pass watches 0 and sets the counter to 1 while still building; the value returned
    // must come from a second pass that sees 1.
    EXPECT_EQ(container.read(selfFeedingProvider), 1);
}

TEST_F(ProviderContainerTest, ACircularDependencyIsAnErrorNotAHang) {
    ProviderContainer container({}, {}, &clock);
    // Building cycleA needs cycleB, which needs cycleA again while that is still being built.
    EXPECT_THROW(container.read(cycleA), std::logic_error);
}

TEST_F(ProviderContainerTest, DestroyingTheContainerDisposesEveryHolder) {
    {
        ProviderContainer container({}, {}, &clock);
        // The holder has to be read first: one that was never built would have nothing to dispose.
        container.read(disposingProvider);
    }
    EXPECT_EQ(disposals, 1);
}

#include "ProviderContainerTest.moc"

}  // namespace
