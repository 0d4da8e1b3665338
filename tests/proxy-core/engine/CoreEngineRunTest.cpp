/*
 * Drives CoreEngine through starts, settings changes, engine deaths and latency rounds, with a
 * fake engine and a fake desktop setting in place of the real ones. The fixture's makeCore builds
 * the core, subscribes to its status, writes a profile of numbered outbounds and sends the
 * settings; start then hands the core the path of that profile, so makeCore has to come first.
 * Work that finishes later is awaited by polling with eventually, while the engine's plain fields
 * are read under the engine's own mutex. Time for the restart rule comes from now_, which moves
 * when a test says so, but the waits themselves run on the real clock.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "engine/CoreEngine.h"
#include "support/FakeDesktopProxySetting.h"
#include "support/FakeProxyEngine.h"

// The core's run around an engine a test controls, on a clock the test
// moves: the engine dying while started, and the latency rounds.

namespace velqor::proxycore {
namespace {

using namespace std::chrono_literals;
using velqor::testing::FakeDesktopProxySetting;
using velqor::testing::FakeProxyEngine;
using Groups = tvcore::OutboundGroupList;

// Polls every 2 ms for up to 10 s of real time, so moving now_ does not shorten the wait. The
// condition runs many times and may have side effects; callers use that to drain a feed while they
// wait.
bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // One last try, so that a condition which came true during the final sleep still
            // counts.
            return done();
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A desktop whose writes wait until the test lets them through.
class SlowDesktop : public FakeDesktopProxySetting {
  public:
    // Announces itself in waiting, then blocks until open is set. The outcome of the wait is
    // ignored: after 10 s the write goes ahead anyway, so a test that never opens the gate is slow
    // instead of stuck. The lock is released before the base class does the write.
    tl::expected<void, std::string> write(
        const std::vector<DesktopSettingEntry>& entries) override {
        {
            std::unique_lock lock(gate);
            // Never counted down, so this is the number of writes that have arrived, not of those
            // still blocked.
            ++waiting;
            opened.wait_for(lock, 10s, [this] { return open; });
        }
        return FakeDesktopProxySetting::write(entries);
    }
    std::mutex gate;
    std::condition_variable opened;
    // Guarded by gate once the core runs. True lets writes pass without waiting.
    bool open = true;
    // Atomic because the test reads it without taking gate.
    std::atomic<int> waiting{0};
};

class CoreEngineRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dirs_.isValid());
        // These variables belong to the whole process, so they are cleared before a core is built
        // and set again in TearDown.
        qunsetenv("VELQOR_CORE_TEST_ENGINE");
        qunsetenv("VELQOR_CORE_TEST_MIXED_PORT");
        // Values are kept as the setting's text form: strings carry their own single quotes, ports
        // do not. A comparison has to include the quotes.
        desktop_->values = {
            {{"org.gnome.system.proxy", "mode"}, "'none'"},
            {{"org.gnome.system.proxy.http", "host"}, "''"},
            {{"org.gnome.system.proxy.http", "port"}, "8080"},
            {{"org.gnome.system.proxy.https", "host"}, "''"},
            {{"org.gnome.system.proxy.https", "port"}, "0"},
            {{"org.gnome.system.proxy.socks", "host"}, "''"},
            {{"org.gnome.system.proxy.socks", "port"}, "0"},
        };
        // Copied before a core exists, so later checks can tell whether the user's own setting
        // came back exactly.
        userSetting_ = desktop_->values;
    }
    void TearDown() override {
        // The core goes first, so that it is gone before the environment changes under it.
        core_.reset();
        qputenv("VELQOR_CORE_TEST_ENGINE", "scripted");
        qputenv("VELQOR_CORE_TEST_MIXED_PORT", mixedPort_);
    }

    // Builds a core with the given number of outbounds, tagged S0, S1 and so on. It copies
    // measureWith_ and passes on desktop_, so a test that wants its own must set them before this
    // call.
    void makeCore(std::size_t outbounds) {
        auto engine = std::make_unique<FakeProxyEngine>();
        // Taken before the pointer is moved into the core, which owns the engine from then on.
        engine_ = engine.get();
        engine_->measureWith = measureWith_;
        const std::string dir = dirs_.path().toStdString();
        core_ = std::make_unique<CoreEngine>(
            CoreDirectories{dir, dir, dir}, false,
            CoreEngine::Parts{std::move(engine), desktop_, [this] { return now_.load(); }});
        // Subscribed before any start, so that no status of the run is missed.
        status_ = core_->watchStatus();
        nlohmann::ordered_json profile = {{"outbounds", nlohmann::ordered_json::array()}};
        for (std::size_t i = 0; i < outbounds; ++i) {
            profile["outbounds"].push_back({{"type", "vless"},
                                            {"tag", "S" + std::to_string(i)},
                                            {"server", "127.0.0.1"},
                                            {"server_port", 9},
                                            {"uuid", "00000000-0000-4000-8000-000000000000"}});
        }
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before start names it.
        std::ofstream(dir + "/profile.json") << profile.dump();
        core_->changeSettings(R"({"mixed-port":12401,"set-system-proxy":true,)"
                              R"("connection-test-url":"http://127.0.0.1:9/"})");
    }
    tvcore::CoreInfoResponse start() {
        tvcore::StartRequest request;
        request.set_configpath(dirs_.path().toStdString() + "/profile.json");
        return core_->start(request);
    }
    bool desktopPointsAtTheCore() const {
        return desktop_->value("org.gnome.system.proxy", "mode") == "'manual'";
    }
    // Takes the engine's mutex itself, so call it without holding that mutex.
    int restarts() {
        std::lock_guard lock(engine_->mutex);
        return engine_->restarts;
    }
    // Lets the engine die and waits until the core has dealt with it (a
    // stop when `stops`, else a restart): the stopped status, if one came.
    std::optional<tvcore::CoreInfoResponse> die(const std::string& words, bool stops) {
        // Read before the engine dies; read afterwards, it could already include the restart being
        // waited for.
        const int before = restarts();
        engine_->die(words);
        std::optional<tvcore::CoreInfoResponse> stopped;
        // The result is dropped on purpose: after a time-out the caller sees no stopped status, or
        // an unchanged restart count, and fails on that.
        eventually([&] {
            while (auto status = status_->next(0ms)) {
                if (status->corestate() == tvcore::STOPPED) {
                    stopped = *status;
                }
            }
            // A stop ends the wait even when a restart was expected, so the caller can report its
            // message instead of sitting out the 10 s.
            return stopped.has_value() || (!stops && restarts() > before);
        });
        return stopped;
    }

    QTemporaryDir dirs_;
    // Saved when the fixture is constructed, which is before SetUp clears the variable.
    QByteArray mixedPort_ = qgetenv("VELQOR_CORE_TEST_MIXED_PORT");
    std::shared_ptr<FakeDesktopProxySetting> desktop_ = std::make_shared<FakeDesktopProxySetting>();
    std::map<FakeDesktopProxySetting::Key, std::string> userSetting_;
    // Atomic because the core reads it through the callback given in makeCore. It is declared
    // before core_, so it is destroyed after the core that uses it.
    std::atomic<std::chrono::steady_clock::time_point> now_{
        std::chrono::steady_clock::time_point{}};
    std::function<std::int32_t(std::size_t)> measureWith_;
    // Not owned. It points into core_ and dangles once core_ is reset, until makeCore sets it
    // again.
    FakeProxyEngine* engine_ = nullptr;
    std::unique_ptr<CoreEngine> core_;
    std::shared_ptr<Feed<tvcore::CoreInfoResponse>> status_;
};

TEST_F(CoreEngineRunTest, RedirectOptionsReachTheEngineAtTheStartAndOnEachChange) {
    makeCore(1);
    // Defaults at the start: LAN direct, IPv6 refused, the app's resolver.
    ASSERT_EQ(start().corestate(), tvcore::STARTED);
    {
        std::lock_guard lock(engine_->mutex);
        EXPECT_TRUE(engine_->redirectOptions.bypassLan);
        EXPECT_TRUE(engine_->redirectOptions.ipv4Only);
        // The extra parentheses keep the macro from taking the comma inside the braces as the end
        // of its argument.
        EXPECT_EQ(engine_->dnsUpstream, (DnsUpstream{"8.8.8.8", 53}));
    }
    struct Case {
        const char* options;
        bool bypassLan;
        bool ipv4Only;
        std::optional<DnsUpstream> dns;
    } cases[] = {
        {R"({"bypass-lan":false,"ipv6-mode":"prefer_ipv6","remote-dns-address":"tcp://192.0.2.53"})",
         false, false, DnsUpstream{"192.0.2.53", 53}},
        {R"({"ipv6-mode":"ipv4_only","remote-dns-address":"udp://[2001:db8::53]:5353"})", true,
         true, DnsUpstream{"2001:db8::53", 5353}},
        // One the core cannot ask: DNS fails at once rather than going out.
        {R"({"remote-dns-address":"https://192.0.2.53/dns-query"})", true, true, std::nullopt},
    };
    // The settings do not add up from case to case: the first sets bypass-lan to false, the second
    // leaves it out and expects true again. The checks follow without polling, so changeSettings
    // must have passed the options on by the time it returns.
    for (const auto& c : cases) {
        core_->changeSettings(c.options);
        std::lock_guard lock(engine_->mutex);
        EXPECT_EQ(engine_->redirectOptions.bypassLan, c.bypassLan) << c.options;
        EXPECT_EQ(engine_->redirectOptions.ipv4Only, c.ipv4Only) << c.options;
        EXPECT_EQ(engine_->dnsUpstream, c.dns) << c.options;
    }
    // Stopped, a change waits for the next start.
    core_->stop();
    const auto redirects = [this] {
        std::lock_guard lock(engine_->mutex);
        return engine_->redirects;
    };
    // Counted after the stop, so that whatever the stop itself did is not blamed on the change
    // that follows.
    const int before = redirects();
    core_->changeSettings(R"({"bypass-lan":false})");
    EXPECT_EQ(redirects(), before);
}

TEST_F(CoreEngineRunTest, ADyingEngineIsStartedAgainOnceInThirtySeconds) {
    struct Step {
        std::chrono::seconds after;  // since the step before
        const char* restartError;
        const char* endsWith;  // the run's failure, or none: it goes on
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The limit lies between the two intervals: a second death 29 s after the first ends the run,
    // one 30 s after it is restarted again. The third case fails on its first restart, and the
    // message then joins both causes.
    const std::vector<Case> cases = {
        {"dies twice within 30 s", {{0s, "", nullptr}, {29s, "", "v2ray exited (signal Killed)"}}},
        {"dies every 30 s", {{0s, "", nullptr}, {30s, "", nullptr}, {45s, "", nullptr}}},
        {"cannot be started again",
         {{0s, "port 12401 in use",
           "v2ray exited (signal Killed); starting it again failed: port "
           "12401 in use"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeCore(3);
        ASSERT_EQ(start().corestate(), tvcore::STARTED);
        ASSERT_TRUE(eventually([&] { return desktopPointsAtTheCore(); }));
        // Empties the feed of the statuses from the start, so that die sees just what the death
        // brings.
        while (status_->next(0ms)) {
        }
        // Taken once the desktop points at the core, as the start's own writes would otherwise
        // upset the comparison after a restart.
        const int writes = desktop_->writes;
        for (const auto& step : c.steps) {
            // The clock moves before the death. It is not set back between cases, which does no
            // harm because a new core is made for each and the steps are relative.
            now_ = now_.load() + step.after;
            {
                // Must be in place before die, since the restart may follow at once.
                std::lock_guard lock(engine_->mutex);
                engine_->restartError = step.restartError;
            }
            const int before = restarts();
            const auto stopped = die("v2ray exited (signal Killed)", step.endsWith != nullptr);
            if (step.endsWith == nullptr) {
                // Started again in place: no status change, the mixed port's
                // engine back, and the desktop never put back meanwhile.
                EXPECT_FALSE(stopped) << stopped->message();
                EXPECT_EQ(restarts(), before + 1);
                EXPECT_EQ(desktop_->writes, writes);
                EXPECT_TRUE(desktopPointsAtTheCore());
                continue;
            }
            ASSERT_TRUE(stopped);
            EXPECT_EQ(stopped->messagetype(), tvcore::START_SERVICE);
            EXPECT_EQ(stopped->message(), step.endsWith);
            // Polled, because the stopped status can arrive before the desktop has been put back.
            EXPECT_TRUE(eventually([&] { return desktop_->values == userSetting_; }));
            std::lock_guard lock(engine_->mutex);
            EXPECT_FALSE(engine_->running);
        }
        core_.reset();
        // Compared without polling: destroying the core must have restored the user's setting by
        // the time it returns, whether the run was still going or had already ended.
        EXPECT_EQ(desktop_->values, userSetting_);
    }
}

TEST_F(CoreEngineRunTest, LatencyRoundsRunTenAtOnceAndStreamTheirResults) {
    // Delays run from 20 to 69 and are never 0, which measuredIn takes as not measured; outbound
    // 999 gets 20 + 49 = 69. The sleep makes probes overlap and stretches the round enough for
    // unfinished lists to be seen.
    measureWith_ = [](std::size_t index) {
        std::this_thread::sleep_for(5ms);
        return static_cast<std::int32_t>(20 + index % 50);
    };
    constexpr std::size_t kOutbounds = 1000;
    makeCore(kOutbounds);
    auto groups = core_->watchGroups(true);
    ASSERT_EQ(start().corestate(), tvcore::STARTED);
    int updates = 0;
    int partial = 0;
    const auto measuredIn = [](const Groups& list) {
        std::size_t measured = 0;
        if (list.items_size() > 0) {
            for (const auto& item : list.items(0).items()) {
                // The item tagged auto is left out, so the count reaches 1000 through the
                // outbounds alone.
                measured += item.tag() != "auto" && item.urltestdelay() > 0 ? 1 : 0;
            }
        }
        return measured;
    };
    const bool all = eventually([&] {
        while (auto list = groups->next(0ms)) {
            ++updates;
            const auto measured = measuredIn(*list);
            partial += measured > 0 && measured < kOutbounds ? 1 : 0;
            if (measured == kOutbounds) {
                return true;
            }
        }
        return false;
    });
    ASSERT_TRUE(all);
    // Equality checks both sides: the limit is not exceeded, and the round does reach it.
    EXPECT_EQ(engine_->mostAtOnce.load(), static_cast<int>(CoreEngine::probesAtOnce));
    EXPECT_EQ(engine_->measured.load(), static_cast<int>(kOutbounds));
    // Results came while the round went on, a batch at a time.
    EXPECT_GE(partial, 1);
    // Fewer than 100 lists for 1000 results means that a list brings more than ten new results on
    // average.
    EXPECT_LT(updates, 100);
}

TEST_F(CoreEngineRunTest, TheFirstRoundRunsBesideTheDesktopProxyCall) {
    auto slow = std::make_shared<SlowDesktop>();
    slow->values = desktop_->values;
    slow->open = false;
    // Swapped in before makeCore, which passes desktop_ to the core. The values are copied first,
    // so the core finds the same user setting.
    desktop_ = slow;
    makeCore(20);
    ASSERT_EQ(start().corestate(), tvcore::STARTED);
    // Every outbound measured while the desktop's setting is still being made.
    EXPECT_TRUE(
        eventually([&] { return engine_->measured.load() == 20 && slow->waiting.load() == 1; }));
    // The write is held at the gate, so it has not yet reached the fake that counts it.
    EXPECT_EQ(slow->writes, 0);
    {
        // Set under the lock, so that the blocked write cannot check open, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(slow->gate);
        slow->open = true;
    }
    slow->opened.notify_all();
    EXPECT_TRUE(eventually([&] { return desktopPointsAtTheCore(); }));
}

}  // namespace
}  // namespace velqor::proxycore
