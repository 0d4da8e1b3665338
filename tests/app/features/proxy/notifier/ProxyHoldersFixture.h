/*
 * Gives the proxy notifier tests a provider container whose outside inputs they control:
 * preferences, repository, timers, the service state and the clock of the active proxy. A test
 * flips the service with setRunning(), adds results to the fake repository's streams and reads
 * holders from the container. What ends up in the log or in the uncaught-error handler is
 * collected for later checks. Both are process-wide, so they are set up before and put back after
 * each test.
 */
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <vector>

#include "core/error/UncaughtErrorHandler.h"
#include "core/logger/LogRoot.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Holders.h"
#include "features/connection/notifier/ServiceRunningProvider.h"
#include "features/proxy/data/ProxyRepositoryProvider.h"
#include "features/proxy/notifier/ActiveProxyNotifierProvider.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeProxyRepository.h"
#include "support/FakeTimerScheduler.h"
#include "support/RecordingLogPrinter.h"
#include "support/RunTask.h"

namespace velqor::testing {

// Stands for the connection state behind serviceRunningProvider.
class RunningSwitch : public Notifier<bool> {
  public:
    void set(bool running) { setState(running); }

  protected:
    // Tests start with the service down and have to switch it on themselves.
    bool build() override { return false; }
};

inline const NotifierProvider<RunningSwitch> runningSwitchProvider{"testRunningSwitchProvider"};

// serviceRunningProvider answering the switch.
class SwitchedServiceRunning : public ServiceRunningNotifier {
  protected:
    // Watching the switch makes each flip build this again. The answer is set as data at once, so
    // there is no loading phase in between.
    void performBuild() override { setData(ref().watch(runningSwitchProvider)); }
};

// A container with in-memory preferences, a fake proxy repository and a
// service-running answer the test switches; log records and uncaught errors
// are kept.
class ProxyHoldersFixture : public ::testing::Test {
  protected:
    // The old log settings are saved first, because configure() replaces them for the whole
    // process.
    void SetUp() override {
        previousThreshold_ = LogRoot::threshold();
        previousPrinter_ = LogRoot::printer();
        LogRoot::configure(LoggerLevel::all, printer);
        UncaughtErrorHandler::set(
            [this](const AnyError& error, const QString&) { uncaught.push_back(error); });
        // Waits until the preferences are loaded, so holders that read them later find them ready.
        ASSERT_TRUE(runTask(container.future(preferencesStoreProvider)));
    }

    void TearDown() override {
        // The handler captures this fixture and must not outlive it.
        UncaughtErrorHandler::set({});
        LogRoot::configure(previousThreshold_, previousPrinter_);
    }

    void setRunning(bool running) {
        container.notifier(runningSwitchProvider).set(running);
        settle();
    }
    // Lets queued work (rebuilds, awaited answers) run.
    static void settle() {
        // The condition is never met, so events are processed until the limit ends it. Queued work
        // gets its turn without the test naming what it waits for.
        processEventsUntil([] { return false; }, 20);
    }

    // Matches logger and level exactly and keeps the order of logging, so comparing with a full
    // list also rules out extra messages.
    QStringList messages(const QString& loggerName, LoggerLevel level) const {
        QStringList result;
        for (const auto& record : printer->records) {
            if (record.loggerName == loggerName && record.level == level) {
                result << record.message;
            }
        }
        return result;
    }

    // Items keep the order given. Neither a selected tag nor the group flag is set; a test that
    // needs them adds them itself.
    static tvcore::OutboundGroup group(std::vector<std::pair<std::string, int>> items,
                                       const std::string& tag = "select") {
        tvcore::OutboundGroup result;
        result.set_tag(tag);
        for (const auto& [itemTag, delay] : items) {
            auto* item = result.add_items();
            item->set_tag(itemTag);
            item->set_tagdisplay(itemTag);
            item->set_urltestdelay(delay);
        }
        return result;
    }

    static ProxyFailure unexpected(const QString& text) {
        return ProxyUnexpectedFailure{{AnyError::of(ErrorKind::other, text), std::nullopt}};
    }

    FakePlatformRegistry platform;
    FakeTimerScheduler scheduler;
    std::shared_ptr<FakeProxyRepository> repository = std::make_shared<FakeProxyRepository>();
    std::shared_ptr<RecordingLogPrinter> printer = std::make_shared<RecordingLogPrinter>();
    std::vector<AnyError> uncaught;
    // The clock of the active proxy's throttle.
    std::shared_ptr<std::chrono::microseconds> now =
        std::make_shared<std::chrono::microseconds>(std::chrono::seconds(100));
    // Uses the members above in its initialiser and keeps a plain pointer to the scheduler, so it
    // must stay declared after them; it is then destroyed before them. The clock is captured as a
    // shared pointer, so a test that changes the value changes what the notifier reads.
    ProviderContainer container{
        {platform.override(),
         proxyRepositoryProvider.overrideWithValue(std::shared_ptr<ProxyRepository>(repository)),
         serviceRunningProvider.overrideWith(
             [] { return std::make_unique<SwitchedServiceRunning>(); }),
         activeProxyNotifierProvider.overrideWith([now = now] {
             return std::make_unique<ActiveProxyNotifier>([now] { return *now; });
         })},
        {},
        &scheduler};

  private:
    LoggerLevel previousThreshold_ = LoggerLevel::all;
    std::shared_ptr<LogPrinter> previousPrinter_;
};

}  // namespace velqor::testing
