/*
 * Tests the server streams of CoreClient against a ScriptedCore, watching them through a
 * StreamRecorder that notes items and events in order of arrival. The scripted items and
 * `streamEnd` are set before the stream is opened, because the server copies them when the call
 * starts. Leaving `streamEnd` unset keeps the stream open until it is cancelled, which the two
 * cancellation tests rely on. Counters on the server side then show whether a cancellation really
 * reached it.
 */
#include <gtest/gtest.h>

#include "ScriptedCore.h"
#include "support/CoreInfoRecords.h"
#include "support/EventLoop.h"
#include "support/StreamRecorder.h"
#include "tavrincore/client/CoreClient.h"

namespace velqor {
namespace {

using velqor::testing::coreStateRecord;

using testing::ScriptedCore;
using testing::StreamRecorder;
using Event = StreamRecorder<CoreInfoStream, tvcore::CoreInfoResponse>::Event;

TEST(CoreStreamTest, ItemsArriveInOrderThenTheEnd) {
    ScriptedCore core;
    core.statusItems = {coreStateRecord(tvcore::STOPPED), coreStateRecord(tvcore::STARTING),
                        coreStateRecord(tvcore::STARTED)};
    CoreClient client(core.target());

    auto stream = client.coreInfoListener();
    StreamRecorder<CoreInfoStream, tvcore::CoreInfoResponse> recorder(stream.get());
    ASSERT_TRUE(recorder.waitForClosed());

    ASSERT_EQ(recorder.items.size(), 3u);
    EXPECT_EQ(recorder.items[0].corestate(), tvcore::STOPPED);
    EXPECT_EQ(recorder.items[1].corestate(), tvcore::STARTING);
    EXPECT_EQ(recorder.items[2].corestate(), tvcore::STARTED);
    // A normal finish is two events: the end, and after it the closing. Comparing the whole list
    // also catches an extra event or a wrong order.
    EXPECT_EQ(recorder.events, (std::vector<Event>{Event::item, Event::item, Event::item,
                                                   Event::end, Event::closed}));
    EXPECT_TRUE(stream->isClosed());
}

TEST(CoreStreamTest, FailureAfterItemsKeepsCodeAndMessage) {
    ScriptedCore core;
    core.statusItems = {coreStateRecord(tvcore::STARTED)};
    // A status other than OK ends the stream after its items have been written, so the item must
    // still be delivered before the error.
    core.streamEnd = grpc::Status(grpc::StatusCode::UNAVAILABLE, "core went away");
    CoreClient client(core.target());

    auto stream = client.coreInfoListener();
    StreamRecorder<CoreInfoStream, tvcore::CoreInfoResponse> recorder(stream.get());
    ASSERT_TRUE(recorder.waitForClosed());

    // The error takes the place of the end event; the stream is closed in both cases.
    EXPECT_EQ(recorder.events, (std::vector<Event>{Event::item, Event::error, Event::closed}));
    ASSERT_TRUE(recorder.error.has_value());
    EXPECT_EQ(*recorder.error, (GrpcError{GrpcStatusCode::unavailable, "core went away"}));
}

TEST(CoreStreamTest, CancelEndsQuietlyAndReachesTheCore) {
    ScriptedCore core;
    core.statusItems = {coreStateRecord(tvcore::STARTED)};
    core.streamEnd.reset();  // endless
    CoreClient client(core.target());

    auto stream = client.coreInfoListener();
    StreamRecorder<CoreInfoStream, tvcore::CoreInfoResponse> recorder(stream.get());
    // Waiting for an item makes sure the call is running on the server before it is cancelled.
    ASSERT_TRUE(recorder.waitForItems(1));
    stream->cancel();
    ASSERT_TRUE(recorder.waitForClosed());

    // The cancellation shows up neither as an error nor as a normal end, although the call itself
    // finishes with a CANCELLED status.
    EXPECT_EQ(recorder.events, (std::vector<Event>{Event::item, Event::closed}));
    EXPECT_TRUE(stream->isCancelled());
    // The server notices the cancellation by polling on its own thread, so the count rises some
    // time after the stream has closed here.
    EXPECT_TRUE(testing::processEventsUntil([&] { return core.cancelledStreams == 1; }));
}

TEST(CoreStreamTest, DestroyingTheStreamCancelsTheCall) {
    ScriptedCore core;
    core.streamEnd.reset();
    CoreClient client(core.target());

    auto stream = client.logListener(tvcore::LogRequest{});
    // The handler must be running first: a call cancelled before it reached the handler would
    // never be counted as cancelled.
    ASSERT_TRUE(testing::processEventsUntil([&] { return core.openedStreams == 1; }));
    // No cancel() is called; dropping the stream has to be enough to end the call.
    stream.reset();

    EXPECT_TRUE(testing::processEventsUntil([&] { return core.cancelledStreams == 1; }));
    testing::drainEvents();  // late deliveries find no stream
}

TEST(CoreStreamTest, RecordsAreSanitizedAndEmptyListsStayEmpty) {
    ScriptedCore core;
    tvcore::LogMessage record;
    // 77 is no known level and must read as TRACE, the zero value.
    record.set_level(static_cast<tvcore::LogLevel>(77));
    record.set_message("line");
    core.logItems = {record};
    // One item holding an empty list, which is different from no item: the recorder must still see
    // one delivery.
    core.groupItems = {tvcore::OutboundGroupList{}};
    CoreClient client(core.target());

    auto logs = client.logListener(tvcore::LogRequest{});
    StreamRecorder<LogMessageStream, tvcore::LogMessage> logRecorder(logs.get());
    auto groups = client.outboundsInfo();
    StreamRecorder<OutboundGroupListStream, tvcore::OutboundGroupList> groupRecorder(groups.get());
    ASSERT_TRUE(logRecorder.waitForClosed());
    ASSERT_TRUE(groupRecorder.waitForClosed());

    ASSERT_EQ(logRecorder.items.size(), 1u);
    EXPECT_EQ(logRecorder.items[0].level(), tvcore::TRACE);
    EXPECT_EQ(logRecorder.items[0].message(), "line");
    ASSERT_EQ(groupRecorder.items.size(), 1u);
    EXPECT_EQ(groupRecorder.items[0].items_size(), 0);
}

}  // namespace
}  // namespace velqor
