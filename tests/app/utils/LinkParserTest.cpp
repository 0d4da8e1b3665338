#include <gtest/gtest.h>

#include <optional>

#include "utils/LinkParser.h"

namespace velqor {
namespace {

struct LinkParseCase {
    const char* input;
    std::optional<ParsedLink> expected;
};

std::ostream& operator<<(std::ostream& os, const LinkParseCase& c) {
    return os << c.input;
}

ParsedLink link(const char* name, const char* url) {
    return {QString::fromUtf8(name), QString::fromUtf8(url)};
}

class LinkParserParse : public ::testing::TestWithParam<LinkParseCase> {};

TEST_P(LinkParserParse, RecognisesSubscriptionLinks) {
    const auto& c = GetParam();
    const auto parsed = LinkParser::parse(QString::fromUtf8(c.input));
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (parsed) {
        EXPECT_EQ(parsed->url.toStdString(), c.expected->url.toStdString());
        EXPECT_EQ(parsed->name.toStdString(), c.expected->name.toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkParserParse,
    ::testing::Values(
        // Plain addresses: the name parameter, form-decoded ("+" is a space,
        // "%2B" a plus sign), or "" without one.
        LinkParseCase{"https://example.com/sub?token=abc&name=My+Sub%2B1",
                      link("My Sub+1", "https://example.com/sub?token=abc&name=My+Sub%2B1")},
        LinkParseCase{"https://example.com/sub", link("", "https://example.com/sub")},
        LinkParseCase{"https://example.com/sub?name=%D9%85%D9%86",
                      link("من", "https://example.com/sub?name=%D9%85%D9%86")},
        // Trimmed and normalised: scheme and host in lower case, spaces escaped.
        LinkParseCase{"  HTTPS://Example.COM/Sub Path?name=a b  ",
                      link("a b", "https://example.com/Sub%20Path?name=a%20b")},
        // A stray "%" is escaped on its own; the valid escapes keep their meaning.
        LinkParseCase{"http://example.com/?x=100%&name=a%2Bb",
                      link("a+b", "http://example.com/?x=100%25&name=a%2Bb")},
        // Accepted by the address pattern but not an address: none, no throw.
        LinkParseCase{"http://example.com:abc", std::nullopt},
        LinkParseCase{"http://example.com:99999/sub", std::nullopt},
        // Query bytes that are not UTF-8 do not decode.
        LinkParseCase{"http://example.com/?name=%FF", std::nullopt},
        // An address that is also shaped like a deep link is taken as an address.
        LinkParseCase{
            "https://example.com/import?url=https%3A%2F%2Fother.com%2Fsub&name=x",
            link("x", "https://example.com/import?url=https%3A%2F%2Fother.com%2Fsub&name=x")},
        // Deep links of the six schemes, scheme case ignored; url and name decoded.
        LinkParseCase{
            "clash://"
            "install-config?url=https%3A%2F%2Fexample.com%2Fsub%3Ftoken%3Da%2Bb&name=My+Profile",
            link("My Profile", "https://example.com/sub?token=a+b")},
        LinkParseCase{"v2ray://import?url=https://a.example/s", link("", "https://a.example/s")},
        LinkParseCase{"v2rayn://install-sub?url=https://a.example/s&name=n",
                      link("n", "https://a.example/s")},
        LinkParseCase{"v2rayng://install-config?url=https://a.example/s",
                      link("", "https://a.example/s")},
        LinkParseCase{"clashmeta://install-config?url=https://a.example/s",
                      link("", "https://a.example/s")},
        LinkParseCase{"sing-box://import-remote-profile?url=https%3A%2F%2Fa.example%2Fs#Frag",
                      link("", "https://a.example/s")},
        LinkParseCase{"CLASH://install-config?url=https://a.example/s",
                      link("", "https://a.example/s")},
        // An empty authority still counts as one.
        LinkParseCase{"clash:///?url=https://a.example/s", link("", "https://a.example/s")},
        // The url parameter is not validated; the last of several wins.
        LinkParseCase{"clash://install-config?url=", link("", "")},
        LinkParseCase{"clash://install-config?url=a&url=b", link("", "b")},
        // Without url, without "//", or another scheme: none.
        LinkParseCase{"clash://install-config?name=x", std::nullopt},
        LinkParseCase{"clash:install-config?url=https://a.example/s", std::nullopt},
        LinkParseCase{"clash:/install-config?url=https://a.example/s", std::nullopt},
        LinkParseCase{"vmess://install-config?url=https://a.example/s", std::nullopt},
        LinkParseCase{"sing-box2://install-config?url=https://a.example/s", std::nullopt},
        LinkParseCase{"clash://install-config?url=%FF", std::nullopt},
        LinkParseCase{"clash://host:port?url=x", std::nullopt},
        // Not links at all.
        LinkParseCase{"", std::nullopt}, LinkParseCase{"   ", std::nullopt},
        LinkParseCase{"just some text", std::nullopt}, LinkParseCase{"://", std::nullopt},
        LinkParseCase{"http://localhost/sub", std::nullopt}));

TEST(LinkParser, SimpleAndDeepSeparately) {
    const QString deepLink = QStringLiteral("clash://install-config?url=https://a.example/s");
    EXPECT_FALSE(LinkParser::simple(deepLink).has_value());
    EXPECT_TRUE(LinkParser::deep(deepLink).has_value());
    // A plain address is not a deep link.
    EXPECT_FALSE(LinkParser::deep(QStringLiteral("https://example.com/s?url=x")).has_value());
}

struct ShareCase {
    const char* url;
    const char* name;
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const ShareCase& c) {
    return os << c.url << " / " << c.name;
}

class LinkParserShare : public ::testing::TestWithParam<ShareCase> {};

TEST_P(LinkParserShare, BuildsShareLinks) {
    const auto& c = GetParam();
    EXPECT_EQ(LinkParser::generateSubShareLink(QString::fromUtf8(c.url), QString::fromUtf8(c.name))
                  .toStdString(),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkParserShare,
    ::testing::Values(
        // The port is kept and the user information dropped; path and query
        // kept as encoded.
        ShareCase{"https://user:pw@example.com:8443/sub/path?token=a%2Bb&x=1", "My Sub",
                  "https://example.com:8443/sub/path?token=a%2Bb&x=1#My%20Sub"},
        ShareCase{"https://user@example.com/s", "n", "https://example.com/s#n"},
        ShareCase{"https://example.com/s", "a#b ü%", "https://example.com/s#a%23b%20%C3%BC%25"},
        ShareCase{"http://example.com", "n", "http://example.com#n"},
        ShareCase{"http://example.com:abc", "n", ""}, ShareCase{"http://exa mple.com/", "n", ""}));

}  // namespace
}  // namespace velqor
