/*
 * Drives LogsOverviewNotifier through its provider with a scripted repository and a clock that
 * tests advance by hand. Records sent to the repository are gathered for a 250 ms window before
 * the shown list changes, typed filters wait 200 ms after the last key, and a page that was left
 * is kept for 20 s. Tests follow the order open, send, closeWindow, then read the state; open and
 * leave also run the event loop, because subscribing and pausing take effect there.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <chrono>
#include <memory>

#include "core/localization/TranslationsProvider.h"
#include "core/state/Holders.h"
#include "features/log/data/LogRepositoryProvider.h"
#include "features/log/notifier/LogsOverviewNotifierProvider.h"
#include "support/EventLoop.h"
#include "support/FakeLogRepository.h"
#include "support/FakePlatformRegistry.h"
#include "support/FakeTimerScheduler.h"
#include "support/RunTask.h"
#include "support/ScopedLogRecorder.h"
#include "tavrincore/CoreRestartSignalProvider.h"

namespace velqor {
namespace {

using namespace std::chrono_literals;
using testing::processEventsUntil;
using testing::runTask;

const QString kOverviewLogger = QStringLiteral("LogsOverviewNotifier");

// Every record gets the same time, one second after the epoch, so "newest first" in these tests
// rests on the order of arrival.
LogEntity overviewRecord(LogLevel level, const QString& message) {
    return LogEntity{level, std::chrono::sys_time<std::chrono::microseconds>(1s), message};
}

// A container whose clock moves by hand, over a scripted log repository.
class LogsOverviewNotifierTest : public ::testing::Test {
  protected:
    // The translations have to be loaded first, because the notifier's error text is taken from
    // them.
    void SetUp() override { ASSERT_TRUE(runTask(container.future(translationsProvider))); }

    // Shows the page (watches the holder) and lets it subscribe.
    void open() {
        // Holding this subscription is what counts as being on the page; leave() drops it and so
        // starts the keep-alive.
        page = std::make_unique<Subscription>(container.subscribe(logsOverviewNotifierProvider));
        settle();
    }
    void leave() {
        page.reset();
        settle();
    }
    static void settle() {
        // The condition is never met, so the event loop runs for the full limit. This passes real
        // time and does not move the fake scheduler.
        processEventsUntil([] { return false; }, 20);
    }
    // Lets the open throttle window close.
    void closeWindow() { scheduler.advance(250ms); }
    void send(LogLevel level, const QString& message) {
        repository->add(overviewRecord(level, message));
    }

    LogsOverviewNotifier& notifier() { return container.notifier(logsOverviewNotifierProvider); }
    LogsOverviewState state() { return container.read(logsOverviewNotifierProvider); }
    // The shown messages, newest first; empty unless the state holds data.
    QStringList shown() {
        QStringList messages;
        const auto current = state();
        if (current.logs.isData()) {
            for (const auto& entry : *current.logs.value()) {
                messages << entry.message;
            }
        }
        return messages;
    }
    // Counts the changes of the shown list from now on.
    void countUpdates() {
        // A fresh counter is shared with the new listener, so changes made before this call are
        // not counted.
        updates = std::make_shared<int>(0);
        listening =
            container.listen(logsOverviewNotifierProvider,
                             [count = updates](const std::optional<LogsOverviewState>& previous,
                                               const LogsOverviewState& next) {
                                 // Compares just the logs, so a change of the pause flag or of a
                                 // filter alone does not count as an update.
                                 if (!previous || !(previous->logs == next.logs)) {
                                     ++*count;
                                 }
                             });
    }

    testing::ScopedLogRecorder log;
    testing::FakePlatformRegistry platform;
    // The container keeps a pointer to the scheduler, so the scheduler must be declared before it
    // and outlive it.
    testing::FakeTimerScheduler scheduler;
    std::shared_ptr<testing::FakeLogRepository> repository =
        std::make_shared<testing::FakeLogRepository>();
    ProviderContainer container{
        {platform.override(),
         logRepositoryProvider.overrideWithValue(std::shared_ptr<LogRepository>(repository))},
        {},
        &scheduler};
    // Declared after the container, as is listening, so that both subscriptions end before the
    // container is destroyed.
    std::unique_ptr<Subscription> page;
    std::shared_ptr<int> updates = std::make_shared<int>(0);
    Subscription listening;
};

// The window runs from the first event and is not extended by later ones. Ten lines sent 20 ms
// apart take 200 ms, and the remaining 50 ms close the window with a single update. A timer
// restarted by each event would not fire during a steady stream.
TEST_F(LogsOverviewNotifierTest, ABurstGivesOneUpdateWithTheNewestList) {
    open();
    EXPECT_TRUE(state().logs.isLoading());
    ASSERT_TRUE(repository->watching());
    countUpdates();

    for (int i = 0; i < 10; ++i) {
        send(LogLevel::info, QStringLiteral("line %1").arg(i));
        scheduler.advance(20ms);
    }
    EXPECT_EQ(*updates, 0);
    EXPECT_TRUE(state().logs.isLoading());
    scheduler.advance(50ms);  // 250 ms after the first event
    EXPECT_EQ(*updates, 1);
    ASSERT_EQ(shown().size(), 10);
    EXPECT_EQ(shown().front(), "line 9");
    EXPECT_EQ(shown().back(), "line 0");
    EXPECT_EQ(notifier().items()->rowCount(), 10);

    // The next event opens the next window.
    send(LogLevel::info, QStringLiteral("line 10"));
    scheduler.advance(249ms);
    EXPECT_EQ(*updates, 1);
    scheduler.advance(1ms);
    EXPECT_EQ(*updates, 2);
    EXPECT_EQ(shown().front(), "line 10");
}

// Typing waits for a pause: each key restarts the 200 ms. The keys come at 0, 100, 200 and 300 ms,
// so the filter is applied once, at 500 ms, and the half-typed texts never reach the state.
// Matching respects case, which leaves "CONNECTED" out.
TEST_F(LogsOverviewNotifierTest, TypingFiltersOnceAfterTheLastKeyAndMatchesCase) {
    open();
    send(LogLevel::info, QStringLiteral("a b connected to server"));
    send(LogLevel::info, QStringLiteral("a b CONNECTED twice"));
    send(LogLevel::info, QStringLiteral("a b idle"));
    closeWindow();
    countUpdates();

    for (const auto* typed : {"c", "co", "con", "conn"}) {
        notifier().filterMessage(QString::fromLatin1(typed));
        scheduler.advance(100ms);
    }
    EXPECT_EQ(*updates, 0);
    EXPECT_EQ(state().filter, "");
    scheduler.advance(100ms);  // 200 ms after the last key
    EXPECT_EQ(*updates, 1);
    EXPECT_EQ(state().filter, "conn");
    EXPECT_EQ(shown(), QStringList{"a b connected to server"});

    // Later lists come filtered too; clearing the text shows everything.
    send(LogLevel::info, QStringLiteral("a b reconnecting"));
    closeWindow();
    // "reconnecting" contains "conn" and passes, since the text may match anywhere in the message.
    EXPECT_EQ(shown(), (QStringList{"a b reconnecting", "a b connected to server"}));
    notifier().filterMessage(QString());
    scheduler.advance(200ms);
    EXPECT_EQ(shown().size(), 4);
}

TEST_F(LogsOverviewNotifierTest, TheLevelChoiceShowsThatLevelAndAbove) {
    open();
    // The core's TRACE records arrive as debug (the parser reads them so).
    for (const LogLevel level : {LogLevel::trace, LogLevel::debug, LogLevel::info, LogLevel::warn,
                                 LogLevel::error, LogLevel::fatal, LogLevel::panic}) {
        send(level, logLevelName(level));
    }
    closeWindow();

    const struct {
        int index;  // as the page's choice gives it: 0 is "All"
        std::optional<LogLevel> level;
        QStringList expected;  // newest first
    } cases[] = {
        {1, LogLevel::trace, {"panic", "fatal", "error", "warn", "info", "debug", "trace"}},
        {2, LogLevel::debug, {"panic", "fatal", "error", "warn", "info", "debug"}},
        {3, LogLevel::info, {"panic", "fatal", "error", "warn", "info"}},
        {4, LogLevel::warn, {"panic", "fatal", "error", "warn"}},
        {0, std::nullopt, {"panic", "fatal", "error", "warn", "info", "debug", "trace"}},
    };
    // The list is checked right after the choice without moving the clock: a level applies at
    // once, unlike typed text. The last row returns to index 0, which shows that the higher levels
    // only hid records and did not drop them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        notifier().filterLevelByIndex(c.index);
        EXPECT_EQ(shown(), c.expected);
        EXPECT_EQ(state().levelFilter, c.level);
        EXPECT_EQ(notifier().levelFilterIndex(), c.index);
    }
}

// A pause chosen by the user is kept apart from the one caused by leaving. Coming back after 19 s,
// within the 20 s, must not resume the stream; only resume() does.
TEST_F(LogsOverviewNotifierTest, APauseOutlastsLeavingAndComingBackWithinTheKeepAlive) {
    open();
    send(LogLevel::info, QStringLiteral("first"));
    closeWindow();
    notifier().pause();
    send(LogLevel::info, QStringLiteral("while paused"));
    closeWindow();
    EXPECT_EQ(shown(), QStringList{"first"});

    leave();
    scheduler.advance(19s);
    open();
    EXPECT_TRUE(state().paused);
    EXPECT_TRUE(notifier().paused());
    EXPECT_EQ(shown(), QStringList{"first"});
    EXPECT_EQ(log.messages(kOverviewLogger).count("pausing"),
              1);  // leaving a paused view adds none
    EXPECT_EQ(log.messages(kOverviewLogger).count("resuming"), 0);

    notifier().resume();
    EXPECT_FALSE(state().paused);
    // The record that came in during the pause was held back and not lost, and it appears at once,
    // without waiting for a window.
    EXPECT_EQ(shown(), (QStringList{"while paused", "first"}));
    send(LogLevel::info, QStringLiteral("after"));
    closeWindow();
    EXPECT_EQ(shown().front(), "after");
}

TEST_F(LogsOverviewNotifierTest, LeavingPausesTheStreamAndComingBackResumesIt) {
    open();
    send(LogLevel::info, QStringLiteral("first"));
    closeWindow();
    leave();
    EXPECT_TRUE(log.messages(kOverviewLogger).contains("pausing"));
    send(LogLevel::info, QStringLiteral("while away"));
    closeWindow();
    EXPECT_EQ(shown(), QStringList{"first"});
    // Leaving pauses the stream but must not set the flag the page shows, or the user would find a
    // paused view on return.
    EXPECT_FALSE(state().paused);

    scheduler.advance(10s);
    open();
    EXPECT_TRUE(log.messages(kOverviewLogger).contains("resuming"));
    // Coming back resumes by itself and delivers what arrived meanwhile, with no call to resume()
    // and no further window.
    EXPECT_EQ(shown(), (QStringList{"while away", "first"}));
}

TEST_F(LogsOverviewNotifierTest, AfterTheKeepAliveTheNextVisitStartsAfresh) {
    open();
    send(LogLevel::info, QStringLiteral("a b kept in the core"));
    closeWindow();
    notifier().filterMessage(QStringLiteral("nothing matches"));
    notifier().filterLevel(LogLevel::warn);
    scheduler.advance(200ms);
    EXPECT_TRUE(shown().isEmpty());

    leave();
    // One millisecond past the 20 s the provider is gone, and the filters go with it.
    scheduler.advance(20s + 1ms);
    EXPECT_FALSE(container.exists(logsOverviewNotifierProvider));
    EXPECT_TRUE(log.messages(kOverviewLogger).contains("disposing"));

    open();
    EXPECT_TRUE(state().logs.isLoading());
    EXPECT_EQ(state(), LogsOverviewState{});
    EXPECT_TRUE(notifier().activeFilter().isEmpty());
    send(LogLevel::info, QStringLiteral("a b next"));
    closeWindow();
    // The fresh notifier has no list of its own; the old record is back because the repository
    // hands it out again to the new watch.
    EXPECT_EQ(shown(), (QStringList{"a b next", "a b kept in the core"}));
}

// A restart while the page is open resets the state and watches the repository anew, but the
// notifier keeps its filters. The state therefore shows none while "dns" and warn still apply: "a
// b other" passes the level but lacks the text. Use activeFilter() and activeLevelFilter() to see
// what is really applied.
TEST_F(LogsOverviewNotifierTest, ARestartStartsAgainWithTheOldFiltersStillApplied) {
    open();
    send(LogLevel::info, QStringLiteral("a b quiet"));
    send(LogLevel::warn, QStringLiteral("a b dns slow"));
    closeWindow();
    notifier().filterMessage(QStringLiteral("dns"));
    notifier().filterLevel(LogLevel::warn);
    scheduler.advance(200ms);
    EXPECT_EQ(shown(), QStringList{"a b dns slow"});
    const int watchesBefore = repository->watchCalls;

    container.notifier(coreRestartSignalProvider).restart();
    settle();
    EXPECT_EQ(state(), LogsOverviewState{});
    EXPECT_EQ(repository->watchCalls, watchesBefore + 1);
    EXPECT_TRUE(log.messages(kOverviewLogger).contains("disposing"));

    send(LogLevel::warn, QStringLiteral("a b dns again"));
    send(LogLevel::error, QStringLiteral("a b other"));
    closeWindow();
    EXPECT_EQ(shown(), (QStringList{"a b dns again", "a b dns slow"}));
    EXPECT_EQ(state().filter, "");
    EXPECT_EQ(state().levelFilter, std::nullopt);
    EXPECT_EQ(notifier().activeFilter(), "dns");
    EXPECT_EQ(notifier().activeLevelFilter(), LogLevel::warn);
}

TEST_F(LogsOverviewNotifierTest, ClearEmptiesTheListAtOnce) {
    open();
    send(LogLevel::info, QStringLiteral("old"));
    closeWindow();
    // This record still waits in an open window when the clearing happens. It must be discarded
    // too, or closing the window would bring it back into the emptied list.
    send(LogLevel::info, QStringLiteral("older than the clearing"));  // still in its window

    runTask(notifier().clear());
    EXPECT_EQ(repository->clearCalls, 1);
    EXPECT_TRUE(state().logs.isData());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(notifier().items()->rowCount(), 0);
    closeWindow();
    EXPECT_TRUE(shown().isEmpty());

    send(LogLevel::info, QStringLiteral("new"));
    closeWindow();
    EXPECT_EQ(shown(), QStringList{"new"});
    EXPECT_TRUE(log.messages(kOverviewLogger).contains("clearing"));
}

// The list is emptied only once the repository reports success, so after a failure the whole state
// must equal the earlier copy and the warning is the one trace of it.
TEST_F(LogsOverviewNotifierTest, AFailedClearIsLoggedAndChangesNothing) {
    open();
    send(LogLevel::info, QStringLiteral("kept"));
    closeWindow();
    const auto before = state();
    repository->clearFails = true;

    runTask(notifier().clear());
    EXPECT_EQ(state(), before);
    const auto* warning = log.find(kOverviewLogger, QStringLiteral("error clearing logs"));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->level, LoggerLevel::warning);
}

// Without a list there is nothing to filter, so the state stays loading with an empty filter while
// the notifier remembers the choice. Of the three records only the first passes both tests: the
// second is below warn and the third lacks "tls".
TEST_F(LogsOverviewNotifierTest, FiltersChosenWhileLoadingApplyToTheFirstList) {
    open();
    notifier().filterMessage(QStringLiteral("tls"));
    notifier().filterLevel(LogLevel::warn);
    scheduler.advance(200ms);
    EXPECT_TRUE(state().logs.isLoading());
    EXPECT_EQ(state().filter, "");

    send(LogLevel::warn, QStringLiteral("a b tls handshake"));
    send(LogLevel::info, QStringLiteral("a b tls ok"));
    send(LogLevel::error, QStringLiteral("a b dial"));
    closeWindow();
    EXPECT_EQ(shown(), QStringList{"a b tls handshake"});
}

// A failure passes through the same window as a list. It replaces the shown data but not the
// gathered records, so the next list holds "before" as well as "after".
TEST_F(LogsOverviewNotifierTest, AStreamFailureShowsUntilTheNextList) {
    open();
    send(LogLevel::info, QStringLiteral("before"));
    closeWindow();
    repository->fail(QStringLiteral("stream broke"));
    closeWindow();
    EXPECT_TRUE(notifier().hasError());
    EXPECT_EQ(notifier().errorText(), "Unexpected error");

    send(LogLevel::info, QStringLiteral("after"));
    closeWindow();
    EXPECT_FALSE(notifier().hasError());
    EXPECT_EQ(shown(), (QStringList{"after", "before"}));
}

// An empty filter prints as nothing after its label, whereas a missing level prints as null.
TEST(LogsOverviewStateTest, TextForm) {
    LogsOverviewState state;
    EXPECT_EQ(
        state.toString(),
        "LogsOverviewState(logs: AsyncLoading(), paused: false, filter: , levelFilter: null)");
    state.logs = AsyncValue<std::vector<LogEntity>>::data({});
    state.paused = true;
    state.filter = QStringLiteral("dns");
    state.levelFilter = LogLevel::warn;
    EXPECT_EQ(state.toString(),
              "LogsOverviewState(logs: AsyncData(value: []), paused: true, "
              "filter: dns, levelFilter: LogLevel.warn)");
}

}  // namespace
}  // namespace velqor
