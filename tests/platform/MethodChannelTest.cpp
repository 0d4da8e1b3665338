#include <gtest/gtest.h>

#include <optional>

#include "platform/channel/InProcessMessenger.h"
#include "platform/channel/MethodChannel.h"
#include "support/EventLoop.h"

using namespace velqor::platform;
using velqor::testing::drainEvents;
using velqor::testing::processEventsUntil;

namespace {

struct Outcome {
    std::optional<MethodResponse> response;
    int replies = 0;
};

Outcome call(MethodChannel& channel, const std::string& method, EncodableValue args = {}) {
    Outcome outcome;
    channel.invokeMethod(method, args, [&outcome](MethodResponse r) {
        outcome.response = std::move(r);
        ++outcome.replies;
    });
    processEventsUntil([&] { return outcome.replies > 0; });
    drainEvents();  // a second reply would have arrived by now
    return outcome;
}

}  // namespace

TEST(MethodChannel, DeliversSuccessErrorAndNotImplemented) {
    InProcessMessenger messenger;
    MethodChannel host(&messenger, "test");
    host.setMethodCallHandler([](const MethodCall& c, std::unique_ptr<MethodResult> result) {
        if (c.method == "ok") {
            result->success(c.arguments);
        } else if (c.method == "fail") {
            result->error("E1", "went wrong");
        } else {
            result->notImplemented();
        }
    });
    MethodChannel app(&messenger, "test");

    auto ok = call(app, "ok", EncodableValue(int32_t(42)));
    ASSERT_TRUE(std::holds_alternative<MethodSuccess>(*ok.response));
    EXPECT_EQ(std::get<MethodSuccess>(*ok.response).value, EncodableValue(int32_t(42)));

    auto fail = call(app, "fail");
    ASSERT_TRUE(std::holds_alternative<MethodError>(*fail.response));
    EXPECT_EQ(std::get<MethodError>(*fail.response).code, "E1");

    auto other = call(app, "other");
    EXPECT_TRUE(std::holds_alternative<MethodNotImplemented>(*other.response));

    MethodChannel nobody(&messenger, "no-handler");
    EXPECT_TRUE(std::holds_alternative<MethodNotImplemented>(*call(nobody, "x").response));
}

TEST(MethodChannel, AnswersExactlyOnce) {
    InProcessMessenger messenger;
    MethodChannel host(&messenger, "test");
    host.setMethodCallHandler([](const MethodCall& c, std::unique_ptr<MethodResult> result) {
        if (c.method == "twice") {
            result->success(EncodableValue(int32_t(1)));
            result->success(EncodableValue(int32_t(2)));
            result->error("late");
        }
        // "dropped": the result goes away without a reply.
    });
    MethodChannel app(&messenger, "test");

    auto twice = call(app, "twice");
    EXPECT_EQ(twice.replies, 1);
    EXPECT_EQ(std::get<MethodSuccess>(*twice.response).value, EncodableValue(int32_t(1)));

    auto dropped = call(app, "dropped");
    EXPECT_EQ(dropped.replies, 1);
    EXPECT_TRUE(std::holds_alternative<MethodNotImplemented>(*dropped.response));
}

TEST(MethodChannel, UndecodableCallGetsAnError) {
    InProcessMessenger messenger;
    bool handlerRan = false;
    MethodChannel host(&messenger, "test");
    host.setMethodCallHandler(
        [&](const MethodCall&, std::unique_ptr<MethodResult>) { handlerRan = true; });
    int replies = 0;
    QByteArray answer;
    messenger.send("test", QByteArray("\x07\x10", 2), [&](const QByteArray& r) {
        answer = r;
        ++replies;
    });
    processEventsUntil([&] { return replies > 0; });
    EXPECT_FALSE(handlerRan);
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(answer.at(0), 1);
}
