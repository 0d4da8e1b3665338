#include <gtest/gtest.h>

#include "utils/Validators.h"

namespace velqor {
namespace {

struct Case {
    const char* text;
    bool expected;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << '"' << c.text << '"';
}

class IsUrl : public ::testing::TestWithParam<Case> {};

TEST_P(IsUrl, MatchesWholeText) {
    EXPECT_EQ(isUrl(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsUrl,
    ::testing::Values(
        Case{"https://example.com", true}, Case{"  HTTPS://EXAMPLE.COM/Path?q=1  ", true},
        Case{"ftp://192.168.1.1/file", true}, Case{"http://10.0.0.1:8080", true},
        Case{"http://user:pass@example.com:8080/a?b=c#d", true},
        Case{"http://bücher.de/straße", true}, Case{"http://a-b.example.co", true},
        Case{"https://example.com/ path with spaces", true},
        // The pattern accepts anything after the host, even text that no
        // address parser takes.
        Case{"http://example.com:abc", true}, Case{"http://localhost", false},
        Case{"http://localhost:8080/x", false}, Case{"http://example.c", false},
        Case{"http://-a.example.com", false}, Case{"http://a--b.example.com", false},
        Case{"http://a-.example.com", false}, Case{"example.com", false},
        Case{"mailto:a@example.com", false}, Case{"ws://example.com", false}, Case{"", false},
        // One line only: a second line, or a line separator, ends the match.
        Case{"http://example.com\nsecond line", false}, Case{"http://example.com/a\rb", false},
        Case{"http://example.com/a\u2028b", false},
        // A long host that fails only at its end.
        Case{"http://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1",
             false}));

class IsPort : public ::testing::TestWithParam<Case> {};

TEST_P(IsPort, DecimalFromOneTo65535) {
    EXPECT_EQ(isPort(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsPort,
    ::testing::Values(Case{"1", true}, Case{"80", true}, Case{"8080", true}, Case{"9999", true},
                      Case{"10000", true}, Case{"59999", true}, Case{"64999", true},
                      Case{"65499", true}, Case{"65529", true}, Case{"65535", true},
                      Case{"0", false}, Case{"65536", false}, Case{"70000", false},
                      Case{"080", false}, Case{"+80", false}, Case{"-1", false}, Case{" 80", false},
                      Case{"80 ", false}, Case{"80\n", false}, Case{"", false}, Case{"8o", false},
                      Case{"١٢", false}));

}  // namespace
}  // namespace velqor
