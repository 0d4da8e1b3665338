#include <gtest/gtest.h>

#include "common/Base64.h"
#include "engine/ConfigParser.h"

namespace velqor::proxycore {
namespace {

using Outcome = ConfigParser::Outcome;

struct ProfileCase {
    const char* name;
    std::string content;
    Outcome outcome;
    std::vector<std::pair<std::string, std::string>> proxies;  // tag, type
};

TEST(ConfigParserTest, ProfileContentTable) {
    const std::string links =
        "#profile-title: My servers\n"
        "vless://id@example.org:443?security=reality#Frankfurt%20%F0%9F%87%A9%F0%9F%87%AA\n"
        "// a comment\n"
        "trojan://pw@[2001:db8::1]:8443#Trojan\n"
        "hy2://auth@h2.example.net:9443/?sni=x#Fast\n"
        "ss://" +
        Base64::encode("aes-256-gcm:pw") +
        "@10.0.0.1:8388#SS\n"
        "ss://" +
        Base64::encode("aes-128-gcm:pw@10.0.0.2:8389") +
        "#Old SS\n"
        "vmess://" +
        Base64::encode(R"({"add":"vm.example.com","port":"80","ps":"VM"})") +
        "\n"
        "https://example.com/sub\n"
        "vless://id@no-port.example.org#Broken\n";
    const std::vector<ProfileCase> cases = {
        {"json",
         R"({"log":{},"outbounds":[{"type":"vless","tag":"a","server":"1.2.3.4","server_port":443},{"type":"direct","tag":"direct"},{"type":"selector","tag":"s","outbounds":["a"]}]})",
         Outcome::ok,
         {{"a", "vless"}, {"direct", "direct"}}},
        {"json without outbounds", R"({"outbounds":[]})", Outcome::noOutbounds, {}},
        {"json array", R"([1,2])", Outcome::invalidJson, {}},
        {"broken json", R"({"outbounds": [)", Outcome::invalidJson, {}},
        {"empty", " \n\t", Outcome::empty, {}},
        {"plain text", "hello world", Outcome::noOutbounds, {}},
        {"links",
         links,
         Outcome::ok,
         {{"Frankfurt 🇩🇪", "vless"},
          {"Trojan", "trojan"},
          {"Fast", "hysteria2"},
          {"SS", "shadowsocks"},
          {"Old SS", "shadowsocks"},
          {"VM", "vmess"}}},
        {"base64 links",
         Base64::encode(links),
         Outcome::ok,
         {{"Frankfurt 🇩🇪", "vless"},
          {"Trojan", "trojan"},
          {"Fast", "hysteria2"},
          {"SS", "shadowsocks"},
          {"Old SS", "shadowsocks"},
          {"VM", "vmess"}}},
        {"unnamed and repeated names",
         "trojan://p@a.example:1\ntrojan://p@b.example:2#X\ntrojan://p@c.example:3#X\n",
         Outcome::ok,
         {{"trojan 1", "trojan"}, {"X", "trojan"}, {"X (2)", "trojan"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = ConfigParser::parseProfile(c.content);
        EXPECT_EQ(result.outcome, c.outcome) << result.error;
        if (c.outcome != Outcome::ok) {
            EXPECT_FALSE(result.error.empty());
            continue;
        }
        const auto proxies = ConfigParser::proxiesOf(result.config);
        ASSERT_EQ(proxies.size(), c.proxies.size());
        for (std::size_t i = 0; i < proxies.size(); ++i) {
            EXPECT_EQ(proxies[i].tag, c.proxies[i].first);
            EXPECT_EQ(proxies[i].type, c.proxies[i].second);
        }
    }
}

TEST(ConfigParserTest, LinksKeepTheirEndpoints) {
    const auto result = ConfigParser::parseProfile("trojan://pw@[2001:db8::1]:8443#T\n");
    ASSERT_EQ(result.outcome, Outcome::ok);
    const auto proxies = ConfigParser::proxiesOf(result.config);
    ASSERT_EQ(proxies.size(), 1u);
    EXPECT_EQ(proxies[0].server, "2001:db8::1");
    EXPECT_EQ(proxies[0].port, 8443u);
}

// A link's values are bytes of any kind once decoded; a configuration
// holds only UTF-8 text, so a link that is not text is skipped like a
// malformed one and the rest is written back.
TEST(ConfigParserTest, LinksWhoseValuesAreNotTextAreSkipped) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"stray byte in the name", "trojan://pw@a.example:1#Bad%FF"},
        {"name cut inside a character", "trojan://pw@a.example:1#Bad%E2%82"},
        {"overlong form in the id", "vless://%C0%80@a.example:1#Bad"},
        {"surrogate in the password", "trojan://%ED%A0%80@a.example:1#Bad"},
        {"past U+10FFFF in a query value",
         "vless://id@a.example:1?security=tls&sni=%F4%90%80%80#Bad"},
        {"Base64 credentials",
         "ss://" + Base64::encode("aes-256-gcm:\xba\xff") + "@a.example:1#Bad"},
    };
    for (const auto& [what, link] : cases) {
        SCOPED_TRACE(what);
        const auto alone = ConfigParser::parseProfile(link);
        EXPECT_EQ(alone.outcome, Outcome::noOutbounds);
        const auto result = ConfigParser::parseProfile(link + "\ntrojan://pw@b.example:2#Good\n");
        ASSERT_EQ(result.outcome, Outcome::ok) << result.error;
        const auto proxies = ConfigParser::proxiesOf(result.config);
        ASSERT_EQ(proxies.size(), 1u);
        EXPECT_EQ(proxies[0].tag, "Good");
        EXPECT_NO_THROW((void)result.config.dump(2));
    }
}

TEST(ConfigParserTest, StoredConfigurationMustBeJson) {
    EXPECT_EQ(ConfigParser::parseConfiguration("trojan://pw@a.example:1#T").outcome,
              Outcome::invalidJson);
    EXPECT_EQ(ConfigParser::parseConfiguration("").outcome, Outcome::empty);
    EXPECT_EQ(ConfigParser::parseConfiguration(R"({"outbounds":[{"type":"block"}]})").outcome,
              Outcome::noOutbounds);
}

// A profile's content may hold credentials: a JSON error names where it is,
// never what was read there.
TEST(ConfigParserTest, BrokenJsonIsDescribedByItsPositionOnly) {
    struct Case {
        std::string content;
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"({"password": hunter2-secret})", "configuration is not valid JSON at line 1, column 14"},
        {"{\n  \"outbounds\": [\n    {\"password\": \"pw-secret\",, }\n",
         "configuration is not valid JSON at line 3, column 30"},
        {R"({"outbounds": [)", "configuration is not valid JSON at line 1, column 16"},
    };
    for (const auto& c : cases) {
        for (const auto& result :
             {ConfigParser::parseProfile(c.content), ConfigParser::parseConfiguration(c.content)}) {
            EXPECT_EQ(result.outcome, Outcome::invalidJson) << c.content;
            EXPECT_EQ(result.error, c.error) << c.content;
            EXPECT_EQ(result.error.find("secret"), std::string::npos);
        }
    }
}

// Nesting is bounded like the app's own readers (512 levels): a deeper
// configuration or vmess payload is refused before anything is built, and
// one at the limit still reads and writes back.
TEST(ConfigParserTest, NestingPastTheLimitIsRefused) {
    const auto nested = [](int depth) {
        return R"({"outbounds":[{"type":"vless","tag":"A","server":"a.example","server_port":1,"x":)" +
               std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']') + "}]}";
    };
    // The outer object and the list of outbounds and the outbound take three.
    const auto atLimit = ConfigParser::parseProfile(nested(509));
    ASSERT_EQ(atLimit.outcome, Outcome::ok) << atLimit.error;
    EXPECT_FALSE(atLimit.config.dump(2).empty());
    for (const int depth : {510, 100000}) {
        for (const auto& result : {ConfigParser::parseProfile(nested(depth)),
                                   ConfigParser::parseConfiguration(nested(depth))}) {
            EXPECT_EQ(result.outcome, Outcome::invalidJson) << depth;
            EXPECT_EQ(result.error, "configuration is nested deeper than 512 levels");
        }
    }
    const std::string vmess = R"({"add":"vm.example.com","port":"80","ps":"Deep","x":)" +
                              std::string(100000, '[') + std::string(100000, ']') + "}";
    const auto links = ConfigParser::parseProfile("vmess://" + Base64::encode(vmess) +
                                                  "\ntrojan://p@a.example:1#T\n");
    ASSERT_EQ(links.outcome, Outcome::ok) << links.error;
    const auto proxies = ConfigParser::proxiesOf(links.config);
    ASSERT_EQ(proxies.size(), 1u);
    EXPECT_EQ(proxies[0].tag, "T");
}

TEST(ConfigParserTest, FullConfigurationAddsGroupsAndTheMixedInbound) {
    const auto parsed =
        ConfigParser::parseProfile("trojan://p@a.example:1#A\ntrojan://p@b.example:2#B");
    ASSERT_EQ(parsed.outcome, Outcome::ok);
    const auto full = ConfigParser::fullConfiguration(
        parsed.config, nlohmann::ordered_json{{"mixed-port", 2080}, {"log-level", "info"}});

    EXPECT_EQ(full["inbounds"][0]["listen_port"], 2080);
    EXPECT_EQ(full["inbounds"][0]["listen"], "127.0.0.1");
    EXPECT_EQ(full["log"]["level"], "info");
    const auto& outbounds = full["outbounds"];
    ASSERT_EQ(outbounds.size(), 4u);
    EXPECT_EQ(outbounds[0]["tag"], "select");
    EXPECT_EQ(outbounds[0]["outbounds"], (nlohmann::ordered_json{"auto", "A", "B"}));
    EXPECT_EQ(outbounds[1]["tag"], "auto");
    EXPECT_EQ(outbounds[2]["tag"], "A");
}

TEST(Base64Test, RoundTripsAndRefusesGarbage) {
    for (const auto& text :
         std::vector<std::string>{"a", "ab", "abc", "abcd", std::string("\xff\x00\x10", 3)}) {
        EXPECT_EQ(Base64::decode(Base64::encode(text)).value_or("?"), text);
    }
    EXPECT_EQ(Base64::decode("aGk").value_or("?"), "hi");         // no padding
    EXPECT_EQ(Base64::decode("-_8=").value_or("?"), "\xfb\xff");  // URL-safe alphabet
    EXPECT_FALSE(Base64::decode("not base64!").has_value());
    EXPECT_FALSE(Base64::decode("").has_value());
}

}  // namespace
}  // namespace velqor::proxycore
