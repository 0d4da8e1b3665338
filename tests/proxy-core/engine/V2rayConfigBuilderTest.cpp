/*
 * Checks the way from an outbound's JSON description to the configuration that v2ray is given.
 * V2rayConfigBuilder::unsupportedReason decides whether v2ray can carry an outbound, and build
 * writes the inbound, outbounds and routing rules for those it can. ConfigParser::parseProfile
 * turns share links into the same JSON shape, so its results go straight into unsupportedReason.
 * Positions tie the parts together: a password, a user and an outbound tag belong to one outbound
 * through its index in the list.
 */
#include <gtest/gtest.h>

#include "common/Base64.h"
#include "engine/ConfigParser.h"
#include "engine/V2rayConfigBuilder.h"

namespace velqor::proxycore {
namespace {

using nlohmann::ordered_json;

TEST(V2rayConfigBuilderTest, WhatV2rayCarriesAndWhyNot) {
    struct Case {
        const char* name;
        ordered_json outbound;
        const char* reason;  // "" = carried; otherwise a part of the reason
    };
    // Starts from a server and port that are in order, so a case is refused for its own fields and
    // nothing else. The cases about a missing port and about direct, which needs no server, are
    // written out without it.
    const auto with = [](std::vector<std::pair<std::string, ordered_json>> fields) {
        ordered_json out = {{"server", "h.example"}, {"server_port", 443}};
        for (auto& [key, value] : fields) {
            out[key] = std::move(value);
        }
        return out;
    };
    const std::vector<Case> cases = {
        {"vless", with({{"type", "vless"}, {"uuid", "u"}}), ""},
        {"vless over ws and tls",
         with({{"type", "vless"},
               {"uuid", "u"},
               {"transport", {{"type", "ws"}, {"path", "/p"}}},
               {"tls", {{"enabled", true}}}}),
         ""},
        {"vless flow", with({{"type", "vless"}, {"uuid", "u"}, {"flow", "xtls-rprx-vision"}}),
         "flow"},
        {"vless reality",
         with({{"type", "vless"},
               {"uuid", "u"},
               {"tls", {{"enabled", true}, {"reality", {{"enabled", true}}}}}}),
         "REALITY"},
        {"vless without id", with({{"type", "vless"}}), "user id"},
        {"vmess grpc", with({{"type", "vmess"}, {"uuid", "u"}, {"transport", {{"type", "grpc"}}}}),
         "grpc transport"},
        {"vmess", with({{"type", "vmess"}, {"uuid", "u"}}), ""},
        {"trojan", with({{"type", "trojan"}, {"password", "p"}}), ""},
        {"trojan without password", with({{"type", "trojan"}}), "password"},
        {"shadowsocks aead",
         with({{"type", "shadowsocks"}, {"method", "chacha20-ietf-poly1305"}, {"password", "p"}}),
         ""},
        {"shadowsocks 2022",
         with({{"type", "shadowsocks"}, {"method", "2022-blake3-aes-128-gcm"}, {"password", "p"}}),
         "2022-blake3-aes-128-gcm"},
        {"shadowsocks stream cipher",
         with({{"type", "shadowsocks"}, {"method", "aes-256-cfb"}, {"password", "p"}}),
         "aes-256-cfb"},
        {"socks", with({{"type", "socks"}}), ""},
        {"http", with({{"type", "http"}, {"username", "a"}, {"password", "b"}}), ""},
        {"hysteria2", with({{"type", "hysteria2"}, {"password", "p"}}), "hysteria2"},
        {"tuic", with({{"type", "tuic"}}), "tuic"},
        {"wireguard", with({{"type", "wireguard"}}), "wireguard"},
        {"no port", {{"type", "trojan"}, {"server", "h"}, {"password", "p"}}, "port"},
        {"direct", {{"type", "direct"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reason = V2rayConfigBuilder::unsupportedReason(c.outbound);
        // Needs its own branch: searching for an empty text succeeds in any string, so an
        // unexpected reason would go unnoticed below.
        if (std::string(c.reason).empty()) {
            EXPECT_EQ(reason, "");
        } else {
            // Looks for a part of the reason, so its wording may change as long as it names the
            // cause.
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        }
    }
}

TEST(V2rayConfigBuilderTest, OneInboundWithAUserAndARulePerCarriedOutbound) {
    // B, which v2ray cannot carry, stands in the middle on purpose. If names followed the carried
    // outbounds, C would become number 1; it must stay number 2.
    const std::vector<ordered_json> outbounds = {
        {{"type", "vless"},
         {"tag", "A"},
         {"server", "a.example"},
         {"server_port", 443},
         {"uuid", "id-1"},
         {"transport", {{"type", "ws"}, {"path", "/ws"}, {"headers", {{"Host", "cdn.example"}}}}},
         {"tls", {{"enabled", true}, {"server_name", "sni.example"}, {"insecure", true}}}},
        {{"type", "tuic"}, {"tag", "B"}, {"server", "b.example"}, {"server_port", 1}},
        {{"type", "shadowsocks"},
         {"tag", "C"},
         {"server", "c.example"},
         {"server_port", 8388},
         {"method", "aes-128-gcm"},
         {"password", "pw"}},
    };
    // The passwords match the outbounds by position, so B has an empty one to keep C's in third
    // place.
    const auto config =
        V2rayConfigBuilder::build(outbounds, {1001, {"pw-a", "", "pw-c"}}, "warning");
    // One way in whatever the number of outbounds: a plain-text trojan
    // inbound on loopback with a user for each carried outbound.
    ASSERT_EQ(config["inbounds"].size(), 1u);
    const auto& inbound = config["inbounds"][0];
    EXPECT_EQ(inbound["protocol"], "trojan");
    EXPECT_EQ(inbound["port"], 1001);
    EXPECT_EQ(inbound["listen"], "127.0.0.1");
    EXPECT_EQ(inbound["streamSettings"]["security"], "none");
    // Users are o0 and o2, with no entry for B. The order of keys counts too, since ordered_json
    // compares its members in sequence.
    EXPECT_EQ(inbound["settings"]["clients"],
              ordered_json::parse(R"([{"password": "pw-a", "email": "o0"},
                                      {"password": "pw-c", "email": "o2"}])"));
    // Unrouted traffic goes nowhere; each user to its outbound.
    EXPECT_EQ(config["outbounds"][0]["protocol"], "blackhole");
    ASSERT_EQ(config["routing"]["rules"].size(), 2u);
    // The second rule is C's: its place in the list is 1, but its names carry the original index
    // 2.
    EXPECT_EQ(config["routing"]["rules"][1]["user"], ordered_json({"o2"}));
    EXPECT_EQ(config["routing"]["rules"][1]["outboundTag"], "out-2");
    EXPECT_EQ(config["routing"]["rules"][1].size(), 3u);  // nothing else to match

    // The blackhole has taken place 0, so A is at 1 although its tag says 0.
    const auto& vless = config["outbounds"][1];
    EXPECT_EQ(vless["tag"], "out-0");
    EXPECT_EQ(vless["settings"]["vnext"][0]["users"][0]["id"], "id-1");
    EXPECT_EQ(vless["streamSettings"]["network"], "ws");
    EXPECT_EQ(vless["streamSettings"]["wsSettings"]["path"], "/ws");
    EXPECT_EQ(vless["streamSettings"]["wsSettings"]["headers"]["Host"], "cdn.example");
    EXPECT_EQ(vless["streamSettings"]["security"], "tls");
    EXPECT_EQ(vless["streamSettings"]["tlsSettings"]["serverName"], "sni.example");
    EXPECT_EQ(vless["streamSettings"]["tlsSettings"]["allowInsecure"], true);
    // C follows A directly, as B leaves no gap in this list.
    const auto& ss = config["outbounds"][2];
    EXPECT_EQ(ss["settings"]["servers"][0]["method"], "aes-128-gcm");
    EXPECT_EQ(config["log"]["access"], "none");  // no destinations in the log
}

TEST(V2rayConfigBuilderTest, ShareLinksKeepWhatTheEngineNeeds) {
    // One link per line, with the name after the hash sign. In the ss link the method and password
    // are packed together in Base64; in the vmess link it is a whole JSON document, whose port is
    // text and not a number.
    const std::string links =
        "vless://id-1@a.example:443?type=ws&security=tls&sni=s.example&path=%2Fws&host=cdn#V\n"
        "trojan://pw@b.example:443#T\n"
        "trojan://pw@b.example:80?security=none#T2\n"
        "ss://" +
        Base64::encode("aes-256-gcm:secret") +
        "@c.example:8388#S\n"
        "vmess://" +
        Base64::encode(
            R"({"add":"d.example","port":"80","ps":"M","id":"id-2","aid":"0","net":"ws","path":"/v"})") +
        "\n"
        "vless://id-3@e.example:443?security=reality&pbk=key&flow=xtls-rprx-vision#R\n";
    const auto parsed = ConfigParser::parseProfile(links);
    ASSERT_EQ(parsed.outcome, ConfigParser::Outcome::ok) << parsed.error;
    const auto& out = parsed.config["outbounds"];
    // All six are parsed, in the order of the links, including the last one, which v2ray cannot
    // carry. The indexes below rely on that order.
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0]["uuid"], "id-1");
    // The link has %2Fws, so the path must come out decoded.
    EXPECT_EQ(out[0]["transport"]["path"], "/ws");
    EXPECT_EQ(out[0]["tls"]["server_name"], "s.example");
    EXPECT_EQ(out[1]["password"], "pw");
    EXPECT_EQ(out[1]["tls"]["enabled"], true);  // trojan is TLS unless told otherwise
    // With security=none the tls object is left out altogether, not just marked as disabled.
    EXPECT_FALSE(out[2].contains("tls"));
    EXPECT_EQ(out[3]["method"], "aes-256-gcm");
    EXPECT_EQ(out[3]["password"], "secret");
    EXPECT_EQ(out[4]["uuid"], "id-2");
    EXPECT_EQ(out[4]["transport"]["type"], "ws");
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(V2rayConfigBuilder::unsupportedReason(out[i]), "") << out[i]["tag"];
    }
    // The parser has to keep the REALITY and flow settings for this to work: if it dropped them,
    // the outbound would look like plain vless and be accepted.
    EXPECT_NE(V2rayConfigBuilder::unsupportedReason(out[5]), "");
}

// A close-delimited answer must reach the client when the server ends it,
// not when v2ray's default hold on the finished direction runs out.
TEST(V2rayConfigBuilderTest, ConnectionsEndWhenTheServerEndsThem) {
    const auto config = V2rayConfigBuilder::build(
        {{{"type", "socks"}, {"tag", "S"}, {"server", "127.0.0.1"}, {"server_port", 1080}}},
        {20001, {"pw"}}, "warning");
    // Reading a missing key of a const JSON object is undefined, so its presence is established
    // before the lookups that follow.
    ASSERT_TRUE(config.contains("policy")) << config.dump(2);
    const auto& level = config["policy"]["levels"]["0"];
    // These are seconds. Once the server has finished, just the uplink is left, and 0 closes the
    // connection right then; when the client finishes first, the answer has 5 s more, and a
    // connection with no traffic lasts 300 s.
    EXPECT_EQ(level["uplinkOnly"], 0);
    EXPECT_EQ(level["downlinkOnly"], 5);
    EXPECT_EQ(level["connIdle"], 300);
    // Every inbound's users are of that level.
    for (const auto& inbound : config["inbounds"]) {
        for (const auto& client : inbound["settings"]["clients"]) {
            // A client without a level has v2ray's default of 0. One on another level would not
            // get the limits checked above.
            EXPECT_EQ(client.value("level", 0), 0) << inbound.dump();
        }
    }
}

}  // namespace
}  // namespace velqor::proxycore
