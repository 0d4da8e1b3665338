#include <gtest/gtest.h>

#include "utils/Validators.h"

namespace velqor {
namespace {

struct ValidatorCase {
    const char* text;
    bool expected;
};

std::ostream& operator<<(std::ostream& os, const ValidatorCase& c) {
    return os << '"' << c.text << '"';
}

class IsUrl : public ::testing::TestWithParam<ValidatorCase> {};

TEST_P(IsUrl, MatchesWholeText) {
    EXPECT_EQ(isUrl(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsUrl,
    ::testing::Values(
        ValidatorCase{"https://example.com", true},
        ValidatorCase{"  HTTPS://EXAMPLE.COM/Path?q=1  ", true},
        ValidatorCase{"ftp://192.168.1.1/file", true}, ValidatorCase{"http://10.0.0.1:8080", true},
        ValidatorCase{"http://user:pass@example.com:8080/a?b=c#d", true},
        ValidatorCase{"http://bücher.de/straße", true},
        ValidatorCase{"http://a-b.example.co", true},
        ValidatorCase{"https://example.com/ path with spaces", true},
        // The pattern accepts anything after the host, even text that no
        // address parser takes.
        ValidatorCase{"http://example.com:abc", true}, ValidatorCase{"http://localhost", false},
        ValidatorCase{"http://localhost:8080/x", false}, ValidatorCase{"http://example.c", false},
        ValidatorCase{"http://-a.example.com", false},
        ValidatorCase{"http://a--b.example.com", false},
        ValidatorCase{"http://a-.example.com", false}, ValidatorCase{"example.com", false},
        ValidatorCase{"mailto:a@example.com", false}, ValidatorCase{"ws://example.com", false},
        ValidatorCase{"", false},
        // One line only: a second line, or a line separator, ends the match.
        ValidatorCase{"http://example.com\nsecond line", false},
        ValidatorCase{"http://example.com/a\rb", false},
        ValidatorCase{"http://example.com/a\u2028b", false},
        // A long host that fails only at its end.
        ValidatorCase{
            "http://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1",
            false}));

class IsPort : public ::testing::TestWithParam<ValidatorCase> {};

TEST_P(IsPort, DecimalFromOneTo65535) {
    EXPECT_EQ(isPort(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsPort,
    ::testing::Values(
        ValidatorCase{"1", true}, ValidatorCase{"80", true}, ValidatorCase{"8080", true},
        ValidatorCase{"9999", true}, ValidatorCase{"10000", true}, ValidatorCase{"59999", true},
        ValidatorCase{"64999", true}, ValidatorCase{"65499", true}, ValidatorCase{"65529", true},
        ValidatorCase{"65535", true}, ValidatorCase{"0", false}, ValidatorCase{"65536", false},
        ValidatorCase{"70000", false}, ValidatorCase{"080", false}, ValidatorCase{"+80", false},
        ValidatorCase{"-1", false}, ValidatorCase{" 80", false}, ValidatorCase{"80 ", false},
        ValidatorCase{"80\n", false}, ValidatorCase{"", false}, ValidatorCase{"8o", false},
        ValidatorCase{"١٢", false}));

}  // namespace
}  // namespace velqor
