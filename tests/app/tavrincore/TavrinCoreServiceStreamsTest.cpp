/*
 * Drives the service's status, log and group streams: a test loads the scripted core with records
 * and an end status, calls setUpCore() and watch methods, and lets a StreamLog collect what comes
 * out. Delivery needs a running event loop, so results are awaited with processEventsUntil,
 * waitForItems, waitForDone or waitForLine before they are checked. A streamEnd of std::nullopt
 * keeps a call open after its records, while a grpc::Status ends it. Once setUpCore() has run,
 * changes to the script go through scripted.script(). The logged lines, openedStreams and
 * cancelledStreams add up over a whole test, so the expected counts are totals.
 */
#include "TavrinCoreServiceFixture.h"
#include "support/CoreInfoRecords.h"

// The facade's streams against a scripted core.

namespace velqor {
namespace {

using velqor::testing::coreStateRecord;

using testing::processEventsUntil;
using testing::runTask;
using testing::StreamLog;

// Gives one group per tag, in argument order. groups({}) is a message that holds no groups, which
// the service must treat differently from no message at all.
tvcore::OutboundGroupList groups(std::initializer_list<const char*> tags) {
    tvcore::OutboundGroupList list;
    for (const char* tag : tags) {
        list.add_items()->set_tag(tag);
    }
    return list;
}

using TavrinCoreServiceStreamsTest = testing::TavrinCoreServiceFixture;

TEST_F(TavrinCoreServiceStreamsTest, SetUpReplacesItsKeyedCallsInsteadOfAddingMore) {
    // Every call the core sees sends one record, logged again here: counting
    // those lines shows each call has reached the core.
    scripted.statusItems = {coreStateRecord(tvcore::STARTING)};
    scripted.logItems = {logRecord("hello")};
    // The calls have to stay open, as only a live call can be cancelled when another replaces it.
    scripted.streamEnd = std::nullopt;
    // Waits for exact totals. They only grow, so one call too many, once logged, makes the wait
    // fail instead of slipping through.
    const auto seen = [&](int logCalls, int statusCalls) {
        return processEventsUntil([&] {
            return lines(LoggerLevel::info).count(QStringLiteral("hello")) == logCalls &&
                   lines(LoggerLevel::debug).count(QStringLiteral("status")) == statusCalls;
        });
    };
    setUpCore();
    ASSERT_TRUE(seen(1, 1));  // "fg" log, status
    setUpCore();
    ASSERT_TRUE(seen(2, 2));
    // The second set-up took the place of both calls of the first, log and status.
    EXPECT_TRUE(processEventsUntil([&] { return scripted.cancelledStreams == 2; }));
    EXPECT_TRUE(lines(LoggerLevel::debug).contains(QStringLiteral("bg status stream cancelled")));

    // watchStatus restarts the status call; watchLogs keeps the set-up's log
    // call, as a second one would bring each record twice.
    StreamLog<CoreStatus> statuses(service->watchStatus());
    // Only the status total moves, from 2 to 3. The log total stays at 2, one for each set-up.
    ASSERT_TRUE(seen(2, 3));
    StreamLog<TavrinCoreService::LogBuffer> logs(service->watchLogs());
    StreamLog<TavrinCoreService::LogBuffer> moreLogs(service->watchLogs());
    ASSERT_TRUE(logs.waitForItems(1) && moreLogs.waitForItems(1));
    // Checked again after both watchLogs calls: neither of them made the core send its record once
    // more.
    EXPECT_TRUE(seen(2, 3));

    // Two calls from each set-up make 4, and the status call restarted by watchStatus is the
    // fifth.
    EXPECT_EQ(scripted.openedStreams, 5);
    EXPECT_TRUE(processEventsUntil([&] { return scripted.cancelledStreams == 3; }))
        << scripted.cancelledStreams;  // one live call per key: status and log
    // Each record the core sent is in the buffer once.
    ASSERT_EQ(moreLogs.items.back().size(), 2u);
}

// watchLogs opens the log call again only when it has ended or the log level
// changed; either way one call runs afterwards.
TEST_F(TavrinCoreServiceStreamsTest, WatchLogsReopensAnEndedCallOrOneAtAnotherLevel) {
    scripted.logItems = {logRecord("hello")};
    scripted.streamEnd = grpc::Status::OK;  // the set-up's call ends after its record
    setUpCore();
    ASSERT_TRUE(waitForLine(LoggerLevel::info, QStringLiteral("hello")));
    // Changed only after "hello" has been logged, so the set-up's log call still runs under the
    // old script and the reopened one stays live.
    scripted.script([&] { scripted.streamEnd = std::nullopt; });
    const auto opened = [&](int calls) {
        return processEventsUntil([&] { return scripted.openedStreams == calls; });
    };
    ASSERT_TRUE(opened(2));  // log and status

    StreamLog<TavrinCoreService::LogBuffer> logs(service->watchLogs());
    ASSERT_TRUE(opened(3));  // the ended call again
    // One list is the buffer as it stood, the other follows the record that the reopened call
    // brings.
    ASSERT_TRUE(logs.waitForItems(2));
    // The log call is live and at the right level now, so this watcher is served from the buffer
    // and the total stays at 3.
    StreamLog<TavrinCoreService::LogBuffer> same(service->watchLogs());
    ASSERT_TRUE(same.waitForItems(1));
    EXPECT_EQ(scripted.openedStreams, 3);

    // The level is looked up again on a watchLogs call, and a difference from the running call's
    // level is what forces a new call.
    logLevel = QStringLiteral("debug");
    StreamLog<TavrinCoreService::LogBuffer> debug(service->watchLogs());
    ASSERT_TRUE(opened(4));
    EXPECT_EQ(scripted.lastLogRequest().level(), tvcore::DEBUG);
    EXPECT_TRUE(processEventsUntil([&] { return scripted.cancelledStreams == 1; }))
        << scripted.cancelledStreams;  // the call at the old level
}

TEST_F(TavrinCoreServiceStreamsTest, StatusCallEndedByTheCoreClosesWithAStoppedStatus) {
    scripted.statusItems = {coreStateRecord(tvcore::STARTED)};
    scripted.streamEnd = std::nullopt;
    setUpCore();
    // Applies to the status call that watchStatus starts next: it sends STARTED and then ends
    // without an error.
    scripted.script([&] { scripted.streamEnd = grpc::Status::OK; });

    StreamLog<CoreStatus> statuses(service->watchStatus());
    // The first item comes before those of the restarted call and is left unchecked. The other two
    // are that call's STARTED and the stopped status made from its end.
    ASSERT_TRUE(statuses.waitForItems(3));

    EXPECT_EQ(statuses.items[1], CoreStatus::started());
    EXPECT_EQ(statuses.items[2], CoreStatus::stopped(std::nullopt, QString()));
    EXPECT_EQ(service->currentStatus(), CoreStatus::stopped(std::nullopt, QString()));
    EXPECT_TRUE(waitForLine(LoggerLevel::info, QStringLiteral("bg status stream ended")));
    // The end of the core's call is not the end of the listener's stream, which stays open.
    EXPECT_FALSE(statuses.done);
}

// A failed status call is only logged, unlike a clean end, which emits a stopped status. The
// current status still becomes stopped, so listeners and currentStatus() differ afterwards.
TEST_F(TavrinCoreServiceStreamsTest, StatusCallErrorsAreLoggedAndEmitNothing) {
    struct Case {
        grpc::Status end;
        LoggerLevel level;
        QString line;
    };
    // UNAVAILABLE, and UNKNOWN with an HTTP/2 text, count as an ordinary closing and go to debug
    // with the full error text. INTERNAL is a real failure and goes to error.
    const std::vector<Case> cases = {
        {grpc::Status(grpc::StatusCode::UNAVAILABLE, "gone"), LoggerLevel::debug,
         QStringLiteral("bgStatusListener closed: gRPC Error (code: 14, codeName: UNAVAILABLE, "
                        "message: gone)")},
        {grpc::Status(grpc::StatusCode::UNKNOWN, "HTTP/2 stream reset"), LoggerLevel::debug,
         QStringLiteral("bgStatusListener closed: gRPC Error (code: 2, codeName: UNKNOWN, "
                        "message: HTTP/2 stream reset)")},
        {grpc::Status(grpc::StatusCode::INTERNAL, "kaput"), LoggerLevel::error,
         QStringLiteral("bgStatusListener failed")},
    };
    // The set-up's own calls must not end, or their closing would mix with the lines of the first
    // case.
    scripted.streamEnd = std::nullopt;
    setUpCore();
    for (const auto& c : cases) {
        scripted.script([&] {
            scripted.statusItems = {coreStateRecord(tvcore::STARTED)};
            scripted.streamEnd = c.end;
        });
        StreamLog<CoreStatus> statuses(service->watchStatus());
        // Lines pile up over the loop, but the three texts differ, so a line from an earlier case
        // cannot satisfy this wait.
        ASSERT_TRUE(waitForLine(c.level, c.line)) << c.line.toStdString();
        // STARTED arrived, then nothing for the error; started turns into stopped unseen.
        ASSERT_TRUE(
            processEventsUntil([&] { return service->currentStatus() == CoreStatus::stopped(); }));
        ASSERT_FALSE(statuses.items.empty());
        EXPECT_EQ(statuses.items.back(), CoreStatus::started());
        EXPECT_TRUE(statuses.errors.empty());
        EXPECT_FALSE(statuses.done);
    }
    // Comes from the first case, whose watchStatus replaced the set-up's call while that was still
    // open.
    EXPECT_TRUE(lines(LoggerLevel::debug).contains(QStringLiteral("bg status stream cancelled")));
}

// Without a client this stream gives one error and then ends, whereas the log and group streams
// end with no error at all.
TEST_F(TavrinCoreServiceStreamsTest, WatchStatusBeforeSetUpYieldsTheErrorAndEnds) {
    StreamLog<CoreStatus> statuses(service->watchStatus());
    ASSERT_TRUE(statuses.waitForDone());
    EXPECT_TRUE(statuses.items.empty());
    ASSERT_EQ(statuses.errors.size(), 1u);
    EXPECT_EQ(statuses.errors[0].text, "Field 'bgClient' has not been initialized.");
}

TEST_F(TavrinCoreServiceStreamsTest, LogBufferKeepsTheLast300Records) {
    for (int i = 1; i <= 301; ++i) {
        scripted.logItems.push_back(logRecord("line " + std::to_string(i)));
    }
    scripted.streamEnd = std::nullopt;
    setUpCore();  // the "fg" call delivers them
    ASSERT_TRUE(waitForLine(LoggerLevel::info, QStringLiteral("line 301")));
    // With the script emptied, the buffer read below can hold only what the set-up's call sent.
    scripted.script([&] { scripted.logItems.clear(); });

    StreamLog<TavrinCoreService::LogBuffer> logs(service->watchLogs());
    ASSERT_TRUE(logs.waitForItems(1));
    const auto& buffer = logs.items.back();
    ASSERT_EQ(buffer.size(), 300u);
    EXPECT_EQ(buffer.front().message, "line 2");
    EXPECT_EQ(buffer.back().message, "line 301");
}

TEST_F(TavrinCoreServiceStreamsTest, EachLineOfARecordIsLoggedAgainAtItsLevel) {
    // The trailing newline counts: "a\nb\n" splits into "a", "b" and an empty line, and the empty
    // one is logged too.
    scripted.logItems = {logRecord("a\nb\n", tvcore::WARNING), logRecord("t", tvcore::TRACE),
                         logRecord("d", tvcore::DEBUG), logRecord("f", tvcore::FATAL),
                         logRecord("e", tvcore::ERROR)};
    scripted.streamEnd = std::nullopt;
    setUpCore();
    // "e" is the last record sent, so the ones before it have been logged by the time it shows up.
    ASSERT_TRUE(waitForLine(LoggerLevel::error, QStringLiteral("e")));

    EXPECT_EQ(lines(LoggerLevel::warning), (QStringList{"a", "b", ""}));
    // TRACE is logged at info, and FATAL below at error, next to ERROR.
    EXPECT_TRUE(lines(LoggerLevel::info).contains(QStringLiteral("t")));
    EXPECT_TRUE(lines(LoggerLevel::debug).contains(QStringLiteral("d")));
    EXPECT_EQ(lines(LoggerLevel::error), (QStringList{"f", "e"}));
}

TEST_F(TavrinCoreServiceStreamsTest, LogLevelOptionPicksTheRequestedLevel) {
    const std::vector<std::pair<QString, tvcore::LogLevel>> cases = {
        {"trace", tvcore::TRACE},  {"debug", tvcore::DEBUG}, {"info", tvcore::INFO},
        {"warn", tvcore::WARNING}, {"error", tvcore::ERROR}, {"fatal", tvcore::FATAL},
        {"panic", tvcore::FATAL},
    };
    scripted.streamEnd = std::nullopt;
    for (const auto& [option, level] : cases) {
        logLevel = option;
        // Each round opens a log and a status call, so the total must grow by 2 before
        // lastLogRequest() is read. Read earlier, it could still show the previous option's level.
        const int opened = scripted.openedStreams;
        setUpCore();
        ASSERT_TRUE(processEventsUntil([&] { return scripted.openedStreams >= opened + 2; }));
        EXPECT_EQ(scripted.lastLogRequest().level(), level) << option.toStdString();
    }
}

TEST_F(TavrinCoreServiceStreamsTest, ClearedBufferStartsAgainWithTheNextRecord) {
    scripted.logItems = {logRecord("old 1"), logRecord("old 2")};
    scripted.streamEnd = std::nullopt;
    setUpCore();
    ASSERT_TRUE(waitForLine(LoggerLevel::info, QStringLiteral("old 2")));
    scripted.script([&] { scripted.logItems.clear(); });
    StreamLog<TavrinCoreService::LogBuffer> logs(service->watchLogs());
    ASSERT_TRUE(logs.waitForItems(1));
    EXPECT_EQ(logs.items.back().size(), 2u);
    EXPECT_EQ(scripted.openedStreams, 2);  // the set-up's calls, kept

    ASSERT_TRUE(runTask(service->clearLogs()).has_value());
    // The watcher is not told of the emptied buffer; it learns of it with the next record.
    EXPECT_EQ(logs.items.size(), 1u);  // clearing emits nothing

    scripted.script([&] { scripted.logItems = {logRecord("new")}; });
    setUpCore();  // restarts the "fg" call only
    ASSERT_TRUE(logs.waitForItems(2));
    // The stream opened before the clearing goes on, and its next list holds "new" alone, not
    // three records.
    ASSERT_EQ(logs.items.back().size(), 1u);
    EXPECT_EQ(logs.items.back()[0].message, "new");
}

TEST_F(TavrinCoreServiceStreamsTest, StreamsBeforeSetUpEndWithoutItems) {
    StreamLog<TavrinCoreService::LogBuffer> logs(service->watchLogs());
    StreamLog<TavrinCoreService::GroupList> active(service->watchActiveGroups());
    StreamLog<std::optional<tvcore::OutboundGroup>> group(service->watchGroup());
    ASSERT_TRUE(logs.waitForDone());
    ASSERT_TRUE(active.waitForDone());
    ASSERT_TRUE(group.waitForDone());
    EXPECT_TRUE(logs.items.empty() && active.items.empty() && group.items.empty());
    EXPECT_TRUE(logs.errors.empty() && active.errors.empty() && group.errors.empty());
    const auto debug = lines(LoggerLevel::debug);
    EXPECT_TRUE(
        debug.contains(QStringLiteral("core is not initialized, returning empty log stream")));
    // watchActiveGroups and watchGroup log the same text, one line each.
    EXPECT_EQ(debug.count(QStringLiteral("core is not initialized, returning empty group stream")),
              2);
}

TEST_F(TavrinCoreServiceStreamsTest, LogSourceDeliversOnlyAfterWatchReturns) {
    bool done = false;
    // No set-up has run, so the stream has nothing to wait for and could end at once. Its onDone
    // still comes from the event loop, after the caller has the subscription in hand.
    CoreLogSource& source = *service;
    auto subscription =
        source.watchLogs({.onLogs = {}, .onError = {}, .onDone = [&done] { done = true; }});
    EXPECT_FALSE(done);
    EXPECT_TRUE(processEventsUntil([&] { return done; }));
}

TEST_F(TavrinCoreServiceStreamsTest, ActiveGroupsStartWithTheLastListReceived) {
    scripted.mainGroupItems = {groups({"select", "auto"})};
    scripted.streamEnd = std::nullopt;
    setUpCore();

    StreamLog<TavrinCoreService::GroupList> first(service->watchActiveGroups());
    ASSERT_TRUE(first.waitForItems(2));
    // No list had been received yet, so the starting item is empty; the core's two groups come
    // second.
    EXPECT_TRUE(first.items[0].empty());
    ASSERT_EQ(first.items[1].size(), 2u);

    scripted.script([&] { scripted.mainGroupItems = {groups({"other"})}; });
    StreamLog<TavrinCoreService::GroupList> second(service->watchActiveGroups());
    ASSERT_TRUE(second.waitForItems(2));
    // The second watcher starts with the list the first one received, before its own call brings
    // "other".
    ASSERT_EQ(second.items[0].size(), 2u);
    EXPECT_EQ(second.items[0][0].tag(), "select");
    ASSERT_EQ(second.items[1].size(), 1u);
    EXPECT_EQ(second.items[1][0].tag(), "other");
    EXPECT_EQ(lines(LoggerLevel::info).count(QStringLiteral("watching active groups")), 2);

    // Leaving the stream cancels its call.
    const int cancelled = scripted.cancelledStreams;
    // Each watcher has a call of its own, so two cancelled subscriptions raise the total by 2.
    first.subscription.cancel();
    second.subscription.cancel();
    EXPECT_TRUE(processEventsUntil([&] { return scripted.cancelledStreams == cancelled + 2; }));
}

TEST_F(TavrinCoreServiceStreamsTest, GroupYieldsTheFirstGroupOrNone) {
    // The empty list is not skipped: it yields an empty optional. There is no starting item
    // either, so two messages make two items.
    scripted.groupItems = {groups({}), groups({"first", "second"})};
    setUpCore();

    StreamLog<std::optional<tvcore::OutboundGroup>> group(service->watchGroup());
    ASSERT_TRUE(group.waitForDone());
    ASSERT_EQ(group.items.size(), 2u);
    EXPECT_FALSE(group.items[0].has_value());
    ASSERT_TRUE(group.items[1].has_value());
    EXPECT_EQ(group.items[1]->tag(), "first");
}

TEST_F(TavrinCoreServiceStreamsTest, GroupCallErrorsReachTheListener) {
    scripted.streamEnd = std::nullopt;
    setUpCore();
    scripted.script(
        [&] { scripted.streamEnd = grpc::Status(grpc::StatusCode::INTERNAL, "kaput"); });

    StreamLog<TavrinCoreService::GroupList> active(service->watchActiveGroups());
    // A group call's error is passed on and ends the stream, where the status stream would only
    // log it. Code 13 is INTERNAL.
    ASSERT_TRUE(active.waitForDone());
    ASSERT_EQ(active.errors.size(), 1u);
    EXPECT_EQ(active.errors[0].code, 13);
    EXPECT_EQ(active.items.size(), 1u);  // the last list (empty) came first
}

}  // namespace
}  // namespace velqor
