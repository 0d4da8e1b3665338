/*
 * Checks when a changed option makes the notifier cycle the connection, that is, disconnect and
 * connect again. Each test prepares the connection, subscribes through watchOptions, updates an
 * option and then looks at the calls the repository recorded. The fixture's clock, now, is moved
 * by hand, so the time guard between cycles is tested without real waiting.
 */
#include <gtest/gtest.h>

#include "app/features/connection/notifier/ConnectionTestFixture.h"
#include "core/async/Completer.h"
#include "support/Gate.h"

namespace velqor::testing {
namespace {

using velqor::testing::awaitGate;

using namespace std::chrono_literals;

class ConfigOptionNotifierTest : public ConnectionTestFixture {
  protected:
    // The subscription is kept in the fixture, and the wait for data makes sure the notifier is up
    // before a test changes an option.
    void watchOptions() {
        subscriptions.push_back(holders->subscribe(configOptionNotifierProvider));
        ASSERT_TRUE(processEventsUntil(
            [&] { return holders->read(configOptionNotifierProvider).isData(); }));
    }
    void setPort(int port) { runTask(holders->notifier(ConfigOptions::mixedPort).update(port)); }
    // The condition is never met, so the event loop runs for the whole limit and an unwanted
    // restart gets time to show in the recorded calls. The result is true so that the call can
    // stand in an assertion.
    bool settled() {
        processEventsUntil([] { return false; }, 20);
        return true;
    }
    int cycles() const { return static_cast<int>(repository->calls.count("disconnect")); }
};

TEST_F(ConfigOptionNotifierTest, AChangeWhileNotConnectedRestartsNothing) {
    profiles->add(profile("a"));
    connection();
    int port = 3000;
    for (const auto& status : {ConnectionStatus::disconnected(), ConnectionStatus::connecting(),
                               ConnectionStatus::disconnecting()}) {
        repository->report(status);
        watchOptions();
        setPort(++port);
        // The clock moves well past the 100 ms guard between rounds, so the guard cannot be what
        // keeps the next change from restarting.
        now += 1s;
        ASSERT_TRUE(settled());
    }
    EXPECT_TRUE(repository->calls.isEmpty());
}

TEST_F(ConfigOptionNotifierTest, AChangeWhileConnectedCyclesTheConnectionOnce) {
    connectedWith(profile("a"));
    watchOptions();
    setPort(3001);
    ASSERT_TRUE(processEventsUntil([&] { return repository->calls.size() == 2; }));
    EXPECT_EQ(repository->calls, QStringList({"disconnect", "connect a true"}));
    ASSERT_TRUE(
        processEventsUntil([&] { return state().value() == ConnectionStatus::connected(); }));
    EXPECT_EQ(holders->read(configOptionNotifierProvider).value(), false);
    EXPECT_TRUE(lines("ConfigOptionNotifier", LoggerLevel::debug)
                    .contains("config option changed, cycling connection to apply"));
}

TEST_F(ConfigOptionNotifierTest, ChangesWithinOneHundredMillisecondsCycleOnce) {
    connectedWith(profile("a"));
    watchOptions();
    setPort(3001);
    ASSERT_TRUE(processEventsUntil([&] { return repository->calls.size() == 2; }));
    watchOptions();
    now += 50ms;
    setPort(3002);
    now += 50ms;  // exactly 100 ms after the cycle began: still inside the guard
    setPort(3003);
    ASSERT_TRUE(settled());
    EXPECT_EQ(cycles(), 1);
    // Now 101 ms have passed since the cycle began, so the guard is over and the next change
    // cycles again.
    now += 1ms;
    setPort(3004);
    ASSERT_TRUE(processEventsUntil([&] { return cycles() == 2; }));
}

TEST_F(ConfigOptionNotifierTest, AChangeDuringARestartStartsNoSecondOne) {
    connectedWith(profile("a"));
    watchOptions();
    Completer<void> gate;
    // The lambda holds a copy of the completer, and completing gate below releases it too, because
    // copies share their state.
    repository->connectGate = [gate]() -> QCoro::Task<void> { return awaitGate(gate); };
    setPort(3001);
    ASSERT_TRUE(processEventsUntil([&] { return repository->calls.size() == 2; }));
    // With the guard long over, what holds back a second restart is the first one, still waiting
    // in connect.
    now += 1s;
    setPort(3002);
    ASSERT_TRUE(settled());
    gate.complete();
    ASSERT_TRUE(
        processEventsUntil([&] { return state().value() == ConnectionStatus::connected(); }));
    EXPECT_EQ(cycles(), 1);
    EXPECT_EQ(repository->calls.count("connect a true"), 1);
}

TEST_F(ConfigOptionNotifierTest, OptionsTheDocumentDoesNotCarryRestartNothing) {
    connectedWith(profile("a"));
    watchOptions();
    runTask(holders->notifier(ConfigOptions::fragmentPackets).update(QStringLiteral("1-3")));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(repository->calls.isEmpty());
}

TEST_F(ConfigOptionNotifierTest, ChangingBackToTheAppliedDocumentRestartsNothing) {
    SingboxConfigOption target = holders->read(ConfigOptions::singboxConfigOptions);
    target.mixedPort = 4444;
    // The applied document already has port 4444 while the stored option does not. Storing 4444
    // makes the two equal, which shows that the comparison is with the applied document and not
    // with the option's previous value.
    repository->applied = target;
    connectedWith(profile("a"));
    watchOptions();
    setPort(4444);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(repository->calls.isEmpty());
}

}  // namespace
}  // namespace velqor::testing
