/*
 * Steps future, stream and notifier-backed async holders through loading, data and error states
 * and checks what a reader sees after each step. Every run of the gated build adds a Completer to
 * the shared gates queue and waits on it, so a test decides when, and in which order, builds
 * finish. Changing the watched trigger starts another build, which makes gates.back() the newest
 * one. The providers are global declarations while their state lives in the fixture's container,
 * so only the global queue, counters and feed need a reset between tests.
 */
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "core/async/Completer.h"
#include "core/state/Holders.h"
#include "support/FakeTimerScheduler.h"
#include "support/RunTask.h"
#include "support/TestValueNotifier.h"

using namespace velqor;
using velqor::testing::FakeTimerScheduler;
using velqor::testing::runTask;

namespace {

using TriggerNotifier = velqor::testing::TestValueNotifier<int>;
const NotifierProvider<TriggerNotifier> asyncTriggerProvider{"testAsyncTriggerProvider"};

// Each build waits for the next gate the test opens.
std::deque<Completer<int>> gates;
// QCoro tasks start running as soon as they are called, so the new gate is already in the queue
// when the caller gets its suspended task back.
QCoro::Task<int> nextGate() {
    gates.emplace_back();
    co_return co_await gates.back().future();
}

const FutureProvider<int> gatedProvider{"testGatedProvider", [](Ref ref) -> QCoro::Task<int> {
                                            // Watched before the first suspension: the dependency
                                            // exists while the build is still waiting, and this
                                            // build keeps the trigger value it started with.
                                            const int trigger = ref.watch(asyncTriggerProvider);
                                            // co_await binds tighter than +, so the trigger is
                                            // added to the gate's result: gate 1 with trigger 10
                                            // gives 11.
                                            co_return co_await nextGate() + trigger;
                                        }};

// Awaits the gated value; counts its builds and how many got past the await.
int awaiterBuilds = 0;
int awaiterRuns = 0;
const FutureProvider<int> awaiterProvider{"testAwaiterProvider", [](Ref ref) -> QCoro::Task<int> {
                                              ++awaiterBuilds;
                                              const int value =
                                                  co_await ref.watchFuture(gatedProvider);
                                              // The ref may no longer be mounted when the await
                                              // resumes; such a build leaves here without being
                                              // counted as a run.
                                              if (!ref.mounted()) {
                                                  co_return 0;
                                              }
                                              ++awaiterRuns;
                                              co_return value * 10;
                                          }};

class ConnectionLikeNotifier : public AsyncNotifier<QString> {
    Q_OBJECT

  public:
    // These three push a state from outside build(), so a test can follow a status that changes
    // after the first value has arrived.
    void fail(const QString& text) { setError(AnyError::of(ErrorKind::other, text)); }
    void reload() { setLoading(); }
    void show(const QString& value) { setData(value); }

  protected:
    QCoro::Task<QString> build() override { co_return QStringLiteral("disconnected"); }
};
const NotifierProvider<ConnectionLikeNotifier> connectionLikeProvider{"testConnectionLikeProvider"};

// Must be set before streamedProvider builds, because the build returns whatever feed holds at
// that moment. The test keeps its own reference and adds items to the same stream the holder
// listens to.
std::shared_ptr<Stream<int>> feed;
const StreamProvider<int> streamedProvider{
    "testStreamedProvider", [](Ref) -> StreamPtr<int> { return feed; }, {.autoDispose = true}};

class AsyncHolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gates.clear();
        awaiterBuilds = 0;
        awaiterRuns = 0;
        feed = Stream<int>::create();
    }
    void TearDown() override { feed.reset(); }

    // Declared before the container, which keeps a pointer to it: members are destroyed in reverse
    // order, so the clock is still there when the container goes.
    FakeTimerScheduler clock;
    ProviderContainer container{{}, {}, &clock};
};

TEST_F(AsyncHolderTest, LoadingThenDataAndTheFutureResolves) {
    // Asking for the future starts the build and so creates the gate. Without this call the queue
    // would be empty and gates.back() undefined.
    auto future = container.future(gatedProvider);
    EXPECT_TRUE(container.read(gatedProvider).isLoading());
    EXPECT_FALSE(container.read(gatedProvider).hasValue());
    gates.back().complete(4);
    EXPECT_EQ(runTask(future), 4);
    const auto state = container.read(gatedProvider);
    EXPECT_TRUE(state.isData());
    EXPECT_EQ(state.value(), 4);
}

TEST_F(AsyncHolderTest, AReloadKeepsTheLastData) {
    auto subscription = container.subscribe(gatedProvider);
    gates.back().complete(4);
    // The rebuild happens inside set(), so a second gate is waiting when the call returns, and the
    // later gates.back() belongs to the new build.
    container.notifier(asyncTriggerProvider).set(10);  // rebuild: loading again

    const auto reloading = container.read(gatedProvider);
    EXPECT_TRUE(reloading.isLoading());
    EXPECT_EQ(reloading.value(), 4) << "the last data stays visible while reloading";

    gates.back().complete(1);
    EXPECT_EQ(container.read(gatedProvider).value(), 11);
}

TEST_F(AsyncHolderTest, AnErrorKeepsTheLastData) {
    auto subscription = container.subscribe(gatedProvider);
    gates.back().complete(4);
    container.notifier(asyncTriggerProvider).set(1);
    gates.back().completeError(std::runtime_error("core gone"));

    const auto failed = container.read(gatedProvider);
    EXPECT_TRUE(failed.hasError());
    // One failure is visible in two forms: the state carries an error with the exception's text,
    // while the future below throws the std::runtime_error itself. The value 4 from the first
    // build survives beside the error, and even requireValue() returns it.
    EXPECT_EQ(failed.error()->text, QStringLiteral("core gone"));
    EXPECT_EQ(failed.value(), 4);
    EXPECT_EQ(failed.requireValue(), 4);
    EXPECT_THROW(runTask(container.future(gatedProvider)), std::runtime_error);
}

TEST_F(AsyncHolderTest, AnAwaiterRunsOnceWhenTheValueArrivesAndAgainOnAReload) {
    auto subscription = container.subscribe(awaiterProvider);
    gates.back().complete(2);
    // The gate's 2 plus trigger 0 gives 2, which the awaiter turns into 20. After the trigger
    // becomes 1, the same gate value gives 3 and therefore 30.
    EXPECT_EQ(container.read(awaiterProvider).value(), 20);
    EXPECT_EQ(awaiterBuilds, 1) << "the arriving value is delivered, not a reason to rebuild";
    EXPECT_EQ(awaiterRuns, 1);

    container.notifier(asyncTriggerProvider).set(1);  // the awaited holder reloads
    EXPECT_TRUE(container.read(awaiterProvider).isLoading());
    gates.back().complete(2);
    EXPECT_EQ(container.read(awaiterProvider).value(), 30);
    EXPECT_EQ(awaiterBuilds, 2);
    EXPECT_EQ(awaiterRuns, 2);
}

TEST_F(AsyncHolderTest, ANotifierSettingErrorAndLoadingKeepsItsLastStatus) {
    auto& connection = container.notifier(connectionLikeProvider);
    // Waiting for the future lets build() deliver its value first, so the states set by hand below
    // come after it.
    EXPECT_EQ(runTask(container.future(connectionLikeProvider)), QStringLiteral("disconnected"));
    connection.show(QStringLiteral("connected"));
    connection.fail(QStringLiteral("connect failed"));
    auto state = container.read(connectionLikeProvider);
    EXPECT_TRUE(state.hasError());
    EXPECT_EQ(state.value(), QStringLiteral("connected"));
    connection.reload();
    state = container.read(connectionLikeProvider);
    EXPECT_TRUE(state.isLoading());
    EXPECT_EQ(state.value(), QStringLiteral("connected"));
    EXPECT_FALSE(state.error()) << "a new loading state drops the old error";
}

TEST_F(AsyncHolderTest, AnOlderBuildFinishingLateIsDropped) {
    auto subscription = container.subscribe(gatedProvider);
    container.notifier(asyncTriggerProvider).set(100);
    ASSERT_EQ(gates.size(), 2u);
    // The gates are completed in reverse order. The newer build yields 1 + 100 = 101; the older
    // one would yield 50 + 0 and must not overwrite it.
    gates[1].complete(1);
    gates[0].complete(50);  // the first build, long replaced
    EXPECT_EQ(container.read(gatedProvider).value(), 101);
}

TEST_F(AsyncHolderTest, AStreamHolderFollowsItemsAndErrorsAndLetsGoWhenDisposed) {
    std::optional<Subscription> subscription = container.subscribe(streamedProvider);
    EXPECT_TRUE(container.read(streamedProvider).isLoading());
    EXPECT_EQ(feed->listenerCount(), 1);

    feed->add(1);
    EXPECT_EQ(container.read(streamedProvider).value(), 1);
    feed->addError(AnyError::of(ErrorKind::grpc, QStringLiteral("unavailable")));
    auto state = container.read(streamedProvider);
    EXPECT_TRUE(state.hasError());
    EXPECT_EQ(state.value(), 1);
    feed->add(2);
    state = container.read(streamedProvider);
    EXPECT_TRUE(state.isData()) << "the next item replaces the error";
    EXPECT_EQ(state.value(), 2);

    // Dropping the only listener merely makes the holder due for disposal, which happens when the
    // clock advances. The listener count then shows that the holder also left the feed, which the
    // fixture still keeps alive.
    subscription.reset();
    clock.advance();
    EXPECT_FALSE(container.exists(streamedProvider));
    EXPECT_EQ(feed->listenerCount(), 0);
}

TEST_F(AsyncHolderTest, APendingFutureFailsWhenTheContainerGoes) {
    // Created with new so that it can be destroyed while the future is still pending; the future
    // outlives its container and has to report that as an exception.
    auto* scoped = new ProviderContainer({}, {}, &clock);
    auto future = scoped->future(gatedProvider);
    delete scoped;
    EXPECT_THROW(runTask(future), std::runtime_error);
    gates.back().complete(1);  // the orphaned build ends quietly
}

#include "AsyncHolderTest.moc"

}  // namespace
