/*
 * Checks the holder of the active proxy, which reduces the stream of active groups to one outbound
 * and throttles latency tests. A test subscribes with watch(), switches the service on, feeds
 * groups through the fake repository and reads the state back. Latency tests run against the
 * fixture's settable clock, so the limits of the throttle are hit to the millisecond without
 * waiting.
 */
#include <gtest/gtest.h>

#include "app/features/proxy/notifier/ProxyHoldersFixture.h"
#include "core/model/Failures.h"
#include "features/proxy/notifier/ActiveProxyNotifierProvider.h"
#include "tavrincore/CoreRestartSignalProvider.h"

namespace velqor {
namespace {

using namespace std::chrono_literals;

class ActiveProxyNotifierTest : public testing::ProxyHoldersFixture {
  protected:
    // The subscription is kept in a member so that the holder stays watched until the test ends.
    void watch() {
        home = std::make_unique<Subscription>(container.subscribe(activeProxyNotifierProvider));
        settle();
    }
    ActiveProxyNotifier& active() { return container.notifier(activeProxyNotifierProvider); }
    AsyncValue<tvcore::OutboundInfo> state() { return container.read(activeProxyNotifierProvider); }
    void send(std::vector<tvcore::OutboundGroup> groups) {
        repository->activeGroups->add(ProxyRepository::GroupListResult(std::move(groups)));
    }
    // Calls urlTest() at `at` after the start of the test's clock.
    void testAt(std::chrono::milliseconds at) {
        *now = start + at;
        active().urlTest();
        settle();
    }

    // Offsets given to testAt() count from here and do not add up: testAt(300ms) after testAt(0ms)
    // is 300 ms after the start. The clock is shared with the notifier, so writing to it moves the
    // throttle's time.
    std::chrono::microseconds start = *now;
    std::unique_ptr<Subscription> home;
};

TEST_F(ActiveProxyNotifierTest, IsTheFirstItemOfTheFirstGroupOrTheEmptyOutbound) {
    watch();
    EXPECT_EQ(Failures::fromAnyError<ProxyFailure>(*state().error()),
              ProxyFailure(ServiceNotRunning{}));
    // While the service is down the stream must not even be opened.
    EXPECT_EQ(repository->watchActiveProxiesCalls, 0);

    setRunning(true);
    EXPECT_TRUE(state().isLoading());
    EXPECT_EQ(repository->watchActiveProxiesCalls, 1);

    auto first = group({{"chosen", 90}, {"other", 10}});
    first.mutable_items(0)->mutable_ipinfo()->set_ip("203.0.113.9");
    // The second group is there to be ignored.
    send({first, group({{"second-group", 1}}, "auto")});
    ASSERT_TRUE(state().isData());
    EXPECT_EQ(state().value()->tag(), "chosen");
    EXPECT_EQ(active().tagDisplay(), QStringLiteral("chosen"));
    EXPECT_EQ(active().urlTestDelay(), 90);
    EXPECT_EQ(active().ip(), QStringLiteral("203.0.113.9"));

    struct Case {
        const char* name;
        ProxyRepository::GroupListResult result;
    };
    const std::vector<Case> emptyCases{
        {"no group", std::vector<tvcore::OutboundGroup>{}},
        {"a first group without outbounds", std::vector<tvcore::OutboundGroup>{group({})}},
        {"a stream failure", tl::unexpected(unexpected(QStringLiteral("broke")))},
    };
    for (const auto& c : emptyCases) {
        // Puts a real outbound back before each case, so the empty one seen afterwards can't be
        // left over from the case before.
        send({first});
        repository->activeGroups->add(c.result);
        ASSERT_TRUE(state().isData()) << c.name;
        EXPECT_EQ(state().value()->tag(), "") << c.name;
        EXPECT_EQ(state().value()->urltestdelay(), 0) << c.name;
        EXPECT_FALSE(state().value()->has_ipinfo()) << c.name;
    }

    // A restart signal has to open the stream anew, hence the second watch call.
    container.notifier(coreRestartSignalProvider).restart();
    settle();
    EXPECT_EQ(repository->watchActiveProxiesCalls, 2);
}

TEST_F(ActiveProxyNotifierTest, LatencyTestsAreThrottledToOneASecond) {
    setRunning(true);
    watch();
    send({group({{"a", 1}})});

    testAt(0ms);
    testAt(300ms);
    testAt(600ms);
    EXPECT_EQ(repository->urlTests, QStringList{QString()});
    // Dropped calls don't extend the wait. This one is 1100 ms after the test that ran but only
    // 500 ms after the last dropped call, and it goes through.
    testAt(1100ms);
    EXPECT_EQ(repository->urlTests.size(), 2);

    // Exactly one second after the last test that ran: dropped.
    testAt(2100ms);
    EXPECT_EQ(repository->urlTests.size(), 2);
    // The gap must be longer than a second: 2100 - 1100 is exactly 1000 ms and is dropped, 2101 -
    // 1100 is 1001 ms and runs.
    testAt(2101ms);
    EXPECT_EQ(repository->urlTests.size(), 3);
}

// The throttle notes the time before it is known whether there is data. The call at 0 ms sends
// nothing yet blocks the one at 500 ms; 1001 ms is free again.
TEST_F(ActiveProxyNotifierTest, ATestWithoutDataSendsNothingButStillCounts) {
    setRunning(true);
    watch();  // loading
    testAt(0ms);
    EXPECT_TRUE(repository->urlTests.isEmpty());

    send({group({{"a", 1}})});
    testAt(500ms);  // throttled by the call made while loading
    EXPECT_TRUE(repository->urlTests.isEmpty());
    testAt(1001ms);
    EXPECT_EQ(repository->urlTests.size(), 1);
}

// The caller gets no result from urlTest(), so a failure shows up only in the log and in the
// uncaught-error handler. The outbound on display stays as it was.
TEST_F(ActiveProxyNotifierTest, AFailedTestIsLoggedAndEndsInTheUncaughtErrorHandler) {
    setRunning(true);
    watch();
    send({group({{"a", 1}})});
    repository->urlTestResult = tl::unexpected(unexpected(QStringLiteral("no test")));

    testAt(0ms);
    EXPECT_EQ(messages(QStringLiteral("ActiveProxyNotifier"), LoggerLevel::warning),
              QStringList{QStringLiteral("error testing group")});
    ASSERT_EQ(uncaught.size(), 1u);
    EXPECT_EQ(uncaught[0].text, unexpected(QStringLiteral("no test")).toString());
    EXPECT_EQ(state().value()->tag(), "a");
}

}  // namespace
}  // namespace velqor
