#include <gtest/gtest.h>

#include "utils/SafeDecodeBase64.h"

namespace velqor {
namespace {

struct Case {
    const char* input;
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << '"' << c.input << '"';
}

class SafeDecodeBase64Cases : public ::testing::TestWithParam<Case> {};

TEST_P(SafeDecodeBase64Cases, DecodesOrReturnsInput) {
    EXPECT_EQ(safeDecodeBase64(QString::fromUtf8(GetParam().input)).toStdString(),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SafeDecodeBase64Cases,
    ::testing::Values(Case{"aGVsbG8gd29ybGQ=", "hello world"},
                      // Both alphabets, also mixed.
                      Case{"Pz4/Pj8=", "?>?>?"}, Case{"Pz4_Pj8=", "?>?>?"}, Case{"w7/Dv8O_", "ÿÿÿ"},
                      Case{"2LPZhNin2YXYnz8-Pn4=", "سلام؟?>>~"},
                      // Not Base64: returned unchanged.
                      Case{"vless://uuid@host:443", "vless://uuid@host:443"},
                      Case{"not base64!", "not base64!"},
                      // Padding is required, and only at the end; no white space inside.
                      Case{"aGVsbG8", "aGVsbG8"}, Case{"aGVsbG8=aGVs", "aGVsbG8=aGVs"},
                      Case{"aGVs\nbG8=", "aGVs\nbG8="}, Case{"Y===", "Y==="},
                      // Base64 whose bytes are not UTF-8.
                      Case{"/w==", "/w=="}, Case{"wMA=", "wMA="}, Case{"", ""}));

}  // namespace
}  // namespace velqor
