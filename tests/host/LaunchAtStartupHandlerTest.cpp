/*
 * Sends single method calls to handleLaunchAtStartupCall with a fake login item service behind it.
 * The handle() helper decodes the answer's bytes and counts the answers, so a test can require
 * exactly one. The reply alone does not tell whether a set took effect, because unusable arguments
 * get the same null success as a real change. The tests therefore read the fake's enabled and
 * setCalls as well.
 */
#include <gtest/gtest.h>

#include <optional>

#include "host/LaunchAtStartupHandler.h"
#include "platform/channel/StandardMethodCodec.h"
#include "support/FakeLoginItemService.h"

using namespace velqor::platform;
using velqor::host::handleLaunchAtStartupCall;
using velqor::testing::FakeLoginItemService;

namespace {

// The count stands beside the response because a second answer would simply overwrite the first,
// and a missing one would leave a default value that looks like an answer.
struct Reply {
    int count = 0;
    MethodResponse response;
};

Reply handle(FakeLoginItemService& service, const std::string& method, EncodableValue args) {
    Reply reply;
    // The callback holds the local reply by reference, so the handler has to answer before it
    // returns; a later answer would write to an object that no longer exists.
    handleLaunchAtStartupCall({method, std::move(args)},
                              std::make_unique<MethodResult>([&reply](const QByteArray& bytes) {
                                  ++reply.count;
                                  reply.response = StandardMethodCodec::decodeResponse(bytes);
                              }),
                              service);
    return reply;
}

EncodableValue setMap(EncodableValue value) {
    return EncodableMap{{EncodableValue("setEnabledValue"), std::move(value)}};
}

// True only for a success that carries null. Another kind of response makes get_if give a null
// pointer, which is why s is tested before it is read.
bool isNullSuccess(const MethodResponse& r) {
    const auto* s = std::get_if<MethodSuccess>(&r);
    return s && s->value.isNull();
}

}  // namespace

TEST(LaunchAtStartupHandler, IsEnabledRepliesTheStateWhateverTheArguments) {
    FakeLoginItemService service;
    for (bool state : {false, true}) {
        service.enabled = state;
        // Null, an empty map and a list: the query must ignore its arguments, not merely tolerate
        // missing ones.
        for (const EncodableValue& args : {EncodableValue(), EncodableValue(EncodableMap{}),
                                           EncodableValue(EncodableList{EncodableValue(1)})}) {
            auto reply = handle(service, "launchAtStartupIsEnabled", args);
            EXPECT_EQ(reply.count, 1);
            const auto* s = std::get_if<MethodSuccess>(&reply.response);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->value, EncodableValue(state));
        }
    }
}

TEST(LaunchAtStartupHandler, SetEnabledTable) {
    struct Case {
        const char* name;
        bool before;
        EncodableValue args;
        bool after;
        // Separates a repeated set from an ignored one. Setting true over true leaves enabled as
        // it was but counts 1 call, while an empty map over true also leaves it and counts 0.
        int setCalls;
    } cases[] = {
        {"true registers", false, setMap(true), true, 1},
        {"false unregisters", true, setMap(false), false, 1},
        {"same state again", true, setMap(true), true, 1},
        {"no arguments", false, EncodableValue(), false, 0},
        {"a list", false, EncodableList{EncodableValue(true)}, false, 0},
        {"non-text keys", false, EncodableMap{{EncodableValue(int32_t(1)), EncodableValue(true)}},
         false, 0},
        {"empty map", true, EncodableMap{}, true, 0},
        {"not a boolean", false, setMap(EncodableValue("true")), false, 0},
    };
    for (const auto& c : cases) {
        // A new fake for each case, so that setCalls counts this case's calls alone.
        FakeLoginItemService service;
        service.enabled = c.before;
        auto reply = handle(service, "launchAtStartupSetEnabled", c.args);
        EXPECT_EQ(reply.count, 1) << c.name;
        EXPECT_TRUE(isNullSuccess(reply.response)) << c.name;
        EXPECT_EQ(service.enabled, c.after) << c.name;
        EXPECT_EQ(service.setCalls, c.setCalls) << c.name;
    }
}

TEST(LaunchAtStartupHandler, OtherNamesAreNotImplemented) {
    FakeLoginItemService service;
    for (const char* name :
         {"launchatstartupisenabled", "LaunchAtStartupIsEnabled", "launchAtStartupSetenabled",
          "launchAtStartupIsEnabled ", "", "other"}) {
        // The arguments are valid for a set, so a name wrongly matched despite its letter case or
        // trailing space would show in setCalls. The fake is shared by the loop, so a stray set
        // would also fail the names after it.
        auto reply = handle(service, name, setMap(true));
        EXPECT_EQ(reply.count, 1) << name;
        EXPECT_TRUE(std::holds_alternative<MethodNotImplemented>(reply.response)) << name;
        EXPECT_EQ(service.setCalls, 0) << name;
    }
}
