/*
 * Parses session answers and test-site settings from JSON and compares the result with the
 * expected defaults, values or failures. SessionState::fromJson() returns either a session or a
 * non-empty error text, and how strict it is depends on the key. TestSites::fromJson() has no
 * failure result: whatever it can't use becomes an empty or false value.
 */
#include <gtest/gtest.h>

#include "features/account/model/SessionState.h"

namespace velqor {
namespace {

using Json = nlohmann::ordered_json;

// Expected whenever the answer gives no usable list of blocked platforms; the order matters, as
// the lists are compared element by element.
const QStringList fivePlatforms{"ios", "android", "windows", "macos", "linux"};

TEST(SessionState, AnEmptyAnswerReadsAsEveryDefault) {
    const auto session = SessionState::fromJson(Json::object());
    ASSERT_TRUE(session.has_value());
    EXPECT_FALSE(session->vless.has_value());
    EXPECT_FALSE(session->subUrl.has_value());
    EXPECT_TRUE(session->config.fakeDnsDefault);
    EXPECT_FALSE(session->notice.has_value());
    EXPECT_TRUE(session->smartProxyDomains.isEmpty());
    EXPECT_TRUE(session->blockedDomains.isEmpty());
    EXPECT_EQ(session->blockedPlatforms, fivePlatforms);
    EXPECT_EQ(session->testSites, TestSites{});
}

TEST(SessionState, ReadsAFullAnswer) {
    const auto session = SessionState::fromJson(Json::parse(R"({
        "vless": "vless://id@host.example:443",
        "sub_url": "https://sub.example.com/u/1",
        "config": {"fakeDnsDefault": false, "other": 1},
        "notice": {"id": "n1", "message": "Hello"},
        "smart_proxy_domains": [" A.com ", "", 5, "b.COM", null, "   "],
        "blocked_domains": ["X.example"],
        "blocked_platforms": [],
        "test_sites": {"sites": ["https://a.example"], "ipCheckUrl": "https://ip.example",
                       "iosReviewMode": true},
        "unknown": {"ignored": true}
    })"));
    ASSERT_TRUE(session.has_value()) << session.error().toStdString();
    EXPECT_EQ(session->vless, "vless://id@host.example:443");
    EXPECT_EQ(session->subUrl, "https://sub.example.com/u/1");
    EXPECT_FALSE(session->config.fakeDnsDefault);
    ASSERT_TRUE(session->notice.has_value());
    EXPECT_EQ(session->notice->message, "Hello");
    // Entries are trimmed and lower-cased, while blank texts and values that are not strings are
    // dropped: six entries leave two.
    EXPECT_EQ(session->smartProxyDomains, QStringList({"a.com", "b.com"}));
    EXPECT_EQ(session->blockedDomains, QStringList({"x.example"}));
    // An empty list that was really sent stays empty. The five default platforms stand in only for
    // a missing or unusable list.
    EXPECT_TRUE(session->blockedPlatforms.isEmpty());
    EXPECT_EQ(session->testSites.sites, QStringList({"https://a.example"}));
    EXPECT_TRUE(session->testSites.iosReviewMode);
}

TEST(SessionState, FailuresAndFallBacksPerKey) {
    struct Case {
        const char* json;
        bool reads;
        // The initializers let a row name just its JSON and whether it reads; such a row expects
        // the default lists. Only the " IOS " row overrides them.
        QStringList blockedDomains = {};
        QStringList blockedPlatforms = fivePlatforms;
    };
    // Null counts as absent for the keys tried here. A wrong type fails the whole answer for
    // vless, sub_url, config, notice and smart_proxy_domains, but falls back to the default for
    // blocked_domains, blocked_platforms and test_sites. Inside a notice, a missing id is accepted
    // and a numeric one is not.
    const Case cases[] = {
        {R"({"vless":null,"sub_url":null,"config":null,"notice":null,"smart_proxy_domains":null})",
         true},
        {R"({"vless":""})", true},
        {R"({"vless":5})", false},
        {R"({"sub_url":[]})", false},
        {R"({"config":[]})", false},
        {R"({"config":{"fakeDnsDefault":"yes"}})", false},
        {R"({"notice":"text"})", false},
        {R"({"notice":{"id":5,"message":"m"}})", false},
        {R"({"notice":{"message":"no id"}})", true},
        {R"({"smart_proxy_domains":"a.com"})", false},
        {R"({"smart_proxy_domains":{}})", false},
        {R"({"blocked_domains":"a.com"})", true},
        {R"({"blocked_domains":{"a":1}})", true},
        {R"({"blocked_platforms":"ios"})", true},
        {R"({"blocked_platforms":null})", true},
        {R"({"blocked_platforms":[" IOS ",1]})", true, {}, {"ios"}},
        {R"({"test_sites":"x"})", true},
        {R"([])", false},
    };
    for (const auto& c : cases) {
        const auto session = SessionState::fromJson(Json::parse(c.json));
        ASSERT_EQ(session.has_value(), c.reads) << c.json;
        if (session) {
            EXPECT_EQ(session->blockedDomains, c.blockedDomains) << c.json;
            EXPECT_EQ(session->blockedPlatforms, c.blockedPlatforms) << c.json;
        } else {
            EXPECT_FALSE(session.error().isEmpty());
        }
    }
}

TEST(TestSites, FromJson) {
    struct Case {
        const char* json;
        QStringList sites;
        QString ipCheckUrl;
        bool review;
    };
    // Of the seven entries in the long row, two survive: the first after trimming, and the last
    // with its capital D kept, since addresses are not lower-cased. Another scheme, a host without
    // a dot, a semicolon, a number and an empty text each drop only their own entry. A single text
    // is not taken as a list of one, and the review flag needs a JSON true: "true" and 1 both read
    // as false.
    const Case cases[] = {
        {"null", {}, {}, false},
        {"[]", {}, {}, false},
        {"{}", {}, {}, false},
        {R"({"sites":[" https://a.example/x ","ftp://b.example","http://nodot",
                      "https://c.example/;x",5,"","http://D.example"],
             "ipCheckUrl":"  https://ip.example/json ","iosReviewMode":"true"})",
         {"https://a.example/x", "http://D.example"},
         "https://ip.example/json",
         false},
        {R"({"sites":"https://a.example","ipCheckUrl":"ftp://ip.example","iosReviewMode":1})",
         {},
         {},
         false},
        {R"({"ipCheckUrl":5,"iosReviewMode":true})", {}, {}, true},
    };
    for (const auto& c : cases) {
        const auto sites = TestSites::fromJson(Json::parse(c.json));
        EXPECT_EQ(sites.sites, c.sites) << c.json;
        EXPECT_EQ(sites.ipCheckUrl, c.ipCheckUrl) << c.json;
        EXPECT_EQ(sites.iosReviewMode, c.review) << c.json;
    }
}

}  // namespace
}  // namespace velqor
