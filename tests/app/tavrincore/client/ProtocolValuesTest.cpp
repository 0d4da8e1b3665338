/*
 * Checks two conversions that need no server: a WARP configuration written as JSON text, and a
 * gRPC status code and message turned into a GrpcError. Both compare exact strings, so field
 * order, spelling and spacing are part of what is tested.
 */
#include <gtest/gtest.h>

#include "core/error/GrpcError.h"
#include "tavrincore/client/WarpWireguardConfigJson.h"

namespace velqor {
namespace {

TEST(WarpWireguardConfigJsonTest, LeavesOutDefaultsAndUsesHyphenatedNames) {
    tvcore::WarpWireguardConfig partial;
    partial.set_private_key("k");
    partial.set_client_id("c");
    EXPECT_EQ(WarpWireguardConfigJson::encode(partial),
              QStringLiteral(R"({"private-key":"k","client-id":"c"})"));

    tvcore::WarpWireguardConfig full = partial;
    full.set_local_address_ipv4("172.16.0.2/32");
    full.set_local_address_ipv6("2606::1/128");
    full.set_peer_public_key("p");
    // The peer key was set after the client id but is written before it: the order is fixed by the
    // encoder, not by the order of the setters.
    EXPECT_EQ(WarpWireguardConfigJson::encode(full),
              QStringLiteral(R"({"private-key":"k","local-address-ipv4":"172.16.0.2/32",)"
                             R"("local-address-ipv6":"2606::1/128","peer-public-key":"p",)"
                             R"("client-id":"c"})"));
    EXPECT_EQ(WarpWireguardConfigJson::encode(tvcore::WarpWireguardConfig{}), QStringLiteral("{}"));
}

TEST(GrpcErrorTest, TextFormsAndCodes) {
    struct Case {
        int code;
        QString message;
        QString name;
        QString text;
    };
    // An empty message prints as "null". Code 99 lies outside the gRPC range and becomes 2,
    // UNKNOWN, while its message is kept.
    const std::vector<Case> cases = {
        {1, "gone", "CANCELLED", "gRPC Error (code: 1, codeName: CANCELLED, message: gone)"},
        {2, "", "UNKNOWN", "gRPC Error (code: 2, codeName: UNKNOWN, message: null)"},
        {14, "down", "UNAVAILABLE", "gRPC Error (code: 14, codeName: UNAVAILABLE, message: down)"},
        {99, "odd", "UNKNOWN", "gRPC Error (code: 2, codeName: UNKNOWN, message: odd)"},
    };
    for (const auto& c : cases) {
        const auto error = GrpcError::fromCode(c.code, c.message);
        EXPECT_EQ(error.codeName(), c.name);
        EXPECT_EQ(error.toString(), c.text);
        const auto any = error.toAnyError();
        EXPECT_EQ(any.kind, ErrorKind::grpc);
        // Compared with the code after mapping, so for the last case this is 2 and not the 99
        // passed in.
        EXPECT_EQ(any.code, error.codeNumber());
        EXPECT_EQ(any.text, c.text);
    }
    EXPECT_TRUE(GrpcError::fromCode(1, {}).isCancelled());
    EXPECT_TRUE(GrpcError::fromCode(2, {}).isUnknown());
    EXPECT_TRUE(GrpcError::fromCode(14, {}).isUnavailable());
}

}  // namespace
}  // namespace velqor
