/*
 * Runs CoreClient and HelloClient over real gRPC on loopback, mostly against a ScriptedCore in the
 * same process. A test fills in the scripted reply or status first, then makes the call and waits
 * for its task with taskResult. What comes back has two layers: the outer one says whether the
 * task gave a result, the inner one holds the reply or a GrpcError. The checks look at what the
 * client adds to a plain call: the thread it resumes on, cleaned enumeration values, error
 * mapping, deadlines and lifetime.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>

#include "ScriptedCore.h"
#include "support/FreePort.h"
#include "support/TaskResult.h"
#include "tavrincore/client/CoreClient.h"
#include "tavrincore/client/HelloClient.h"

namespace velqor {
namespace {

using testing::freePort;
using testing::ScriptedCore;
using testing::taskResult;

// The client is taken by value, so the coroutine frame owns a copy while the task is suspended.
// The flag is only pointed to and must outlive the task.
QCoro::Task<GrpcResult<tvcore::CoreInfoResponse>> startOnUiThread(CoreClient client,
                                                                  bool* onUiThread) {
    // The thread is read right after this await resumes, so the flag records where the client
    // delivered the reply, not where the call began.
    auto result = co_await client.start(tvcore::StartRequest{});
    *onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    co_return result;
}

TEST(CoreClientTest, ReplyArrivesOnTheUiThreadAndAbsentFieldsReadAsDefaults) {
    ScriptedCore core;
    // Only the state is scripted; the type and message stay unset, so the checks below see what
    // the client makes of fields missing from the wire.
    core.coreInfoReply.set_corestate(tvcore::STARTED);
    CoreClient client(core.target());

    bool onUiThread = false;
    const auto result = taskResult(startOnUiThread(client, &onUiThread));

    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value()) << (*result).error().toString().toStdString();
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ((*result)->corestate(), tvcore::STARTED);
    EXPECT_EQ((*result)->messagetype(), tvcore::EMPTY);
    EXPECT_EQ((*result)->message(), "");
}

TEST(CoreClientTest, RequestReachesTheCoreAsGiven) {
    ScriptedCore core;
    CoreClient client(core.target());
    tvcore::StartRequest request;
    request.set_configpath("/tmp/configs/a.json");
    request.set_disablememorylimit(true);
    request.set_configname("Velqor");

    ASSERT_TRUE(taskResult(client.start(request)).value().has_value());

    const auto seen = core.lastStart();
    // Comparing the serialized bytes covers the whole message, so a field the client dropped or
    // added would show even if no check names it.
    EXPECT_EQ(seen.SerializeAsString(), request.SerializeAsString());
}

TEST(CoreClientTest, UnknownEnumerationNumbersReadAsZero) {
    ScriptedCore core;
    // Proto3 enumerations are open: 42 and 99 survive the wire as they are, so turning them into
    // the zero value has to happen in the client. The message next to them must come through
    // untouched.
    core.coreInfoReply.set_corestate(static_cast<tvcore::CoreStates>(42));
    core.coreInfoReply.set_messagetype(static_cast<tvcore::MessageType>(99));
    core.coreInfoReply.set_message("kept");
    core.parseReply.set_responsecode(static_cast<tvcommon::ResponseCode>(7));
    core.responseCode = static_cast<tvcommon::ResponseCode>(5);
    CoreClient client(core.target());

    const auto info = taskResult(client.stop()).value();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->corestate(), tvcore::STOPPED);
    EXPECT_EQ(info->messagetype(), tvcore::EMPTY);
    EXPECT_EQ(info->message(), "kept");

    const auto parsed = taskResult(client.parse(tvcore::ParseRequest{})).value();
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->responsecode(), tvcommon::OK);

    // The code in this reply comes from `responseCode`, not from `parseReply`, so it is a separate
    // path that has to be cleaned as well.
    const auto tested = taskResult(client.urlTest(tvcore::UrlTestRequest{})).value();
    ASSERT_TRUE(tested.has_value());
    EXPECT_EQ(tested->code(), tvcommon::OK);
}

TEST(CoreClientTest, StatusErrorsKeepTheirCodeAndMessage) {
    // UNKNOWN appears twice because an empty message must stay empty and not be replaced by some
    // default text.
    const std::vector<std::pair<grpc::Status, GrpcError>> cases = {
        {grpc::Status(grpc::StatusCode::CANCELLED, "stopped waiting"),
         GrpcError{GrpcStatusCode::cancelled, "stopped waiting"}},
        {grpc::Status(grpc::StatusCode::UNKNOWN, "HTTP/2 error: stream reset"),
         GrpcError{GrpcStatusCode::unknown, "HTTP/2 error: stream reset"}},
        {grpc::Status(grpc::StatusCode::UNKNOWN, ""), GrpcError{GrpcStatusCode::unknown, ""}},
        {grpc::Status(grpc::StatusCode::UNAVAILABLE, "background core is down"),
         GrpcError{GrpcStatusCode::unavailable, "background core is down"}},
        {grpc::Status(grpc::StatusCode::INTERNAL, "boom"),
         GrpcError{GrpcStatusCode::internal, "boom"}},
    };
    ScriptedCore core;
    CoreClient client(core.target());
    for (const auto& [status, expected] : cases) {
        // Set without the lock, which works because the previous call has been answered and no
        // handler is reading the scripts. The one client serves the whole table, so an earlier
        // error must not spoil a later call.
        core.status = status;
        const auto result = taskResult(client.start(tvcore::StartRequest{})).value();
        ASSERT_FALSE(result.has_value()) << expected.toString().toStdString();
        EXPECT_EQ(result.error(), expected) << result.error().toString().toStdString();
    }
}

TEST(CoreClientTest, NoCoreListeningIsUnavailable) {
    // Binding and then closing a socket yields a port number on which nothing listens any more, so
    // the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const auto port = probe.serverPort();
    probe.close();

    HelloClient hello(QStringLiteral("127.0.0.1:%1").arg(port));
    hello::HelloRequest request;
    request.set_name("test");
    const auto result = taskResult(hello.sayHello(request)).value();

    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().isUnavailable()) << result.error().toString().toStdString();
}

TEST(CoreClientTest, GreetingIsAnswered) {
    ScriptedCore core;
    HelloClient hello(core.target());
    hello::HelloRequest request;
    request.set_name("test");

    const auto result = taskResult(hello.sayHello(request)).value();

    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->message(), "hi test");
}

TEST(CoreClientTest, AGreetingThatFoundNobodyIsAnsweredOnTheSameClientOnceTheCoreListens) {
    const int port = freePort();
    const HelloClient hello(QStringLiteral("127.0.0.1:%1").arg(port));
    hello::HelloRequest request;
    request.set_name("test");

    const auto first = taskResult(hello.sayHello(request)).value();
    ASSERT_FALSE(first.has_value());
    EXPECT_TRUE(first.error().isUnavailable()) << first.error().toString().toStdString();

    // The channel has failed to connect; it must not refuse the next call.
    ScriptedCore core(port);
    // After a failed connect gRPC waits before it tries again, so the 5 seconds have to cover that
    // pause as well as the call itself.
    const auto second =
        taskResult(hello.sayHelloWhenReady(request, std::chrono::seconds(5))).value();
    ASSERT_TRUE(second.has_value()) << second.error().toString().toStdString();
    EXPECT_EQ(second->message(), "hi test");
}

TEST(CoreClientTest, OnlySelectOutboundCarriesTheOneSecondDeadline) {
    ScriptedCore core;
    CoreClient client(core.target());

    const auto selected =
        taskResult(client.selectOutbound(tvcore::SelectOutboundRequest{})).value();
    ASSERT_TRUE(selected.has_value());
    // The scripted core answers with the milliseconds left, for example "990" when 10 ms of the
    // second are gone. Without a deadline it would answer "none", which stoi refuses with an
    // exception.
    const int left = std::stoi(selected->message());
    // The wire form of a timeout is rounded up, so the core may see a little
    // more than the second the client set.
    EXPECT_GT(left, 500);
    EXPECT_LE(left, 1100);

    // UrlTest goes through the same server helper, so "none" here shows that the deadline belongs
    // to SelectOutbound and not to the client as a whole.
    const auto tested = taskResult(client.urlTest(tvcore::UrlTestRequest{})).value();
    ASSERT_TRUE(tested.has_value());
    EXPECT_EQ(tested->message(), "none");
}

// What the client sets, seen from the client: a core that never answers
// SelectOutbound is given up on no sooner than one second after the call.
TEST(CoreClientTest, SelectOutboundGivesUpAfterOneSecond) {
    ScriptedCore core;
    core.holdDeadlineCalls = true;
    CoreClient client(core.target());

    // Started before the call, so the measured time includes the set-up and can only be longer
    // than the wait itself. The upper limit is loose to leave room for a slow machine.
    QElapsedTimer clock;
    clock.start();
    const auto selected =
        taskResult(client.selectOutbound(tvcore::SelectOutboundRequest{}), 10000).value();
    const auto elapsed = clock.elapsed();
    ASSERT_FALSE(selected.has_value());
    EXPECT_EQ(selected.error().code, GrpcStatusCode::deadlineExceeded);
    EXPECT_GE(elapsed, 1000) << "the deadline is 1 s";
    EXPECT_LT(elapsed, 6000);
}

TEST(CoreClientTest, CallInFlightOutlivesItsClient) {
    ScriptedCore core;
    core.coreInfoReply.set_message("still here");
    auto client = std::make_unique<CoreClient>(core.target());
    // QCoro tasks start at once, so the call is under way before the client is destroyed on the
    // next line. Whatever the call still needs must therefore be held by the call and not by the
    // client.
    auto pending = client->start(tvcore::StartRequest{});
    client.reset();

    const auto result = taskResult(std::move(pending)).value();

    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->message(), "still here");
}

}  // namespace
}  // namespace velqor
