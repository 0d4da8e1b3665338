#include <gtest/gtest.h>

#include "utils/SafeDecodeBase64.h"

namespace velqor {
namespace {

struct DecodeCase {
    const char* input;
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const DecodeCase& c) {
    return os << '"' << c.input << '"';
}

class SafeDecodeBase64Cases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(SafeDecodeBase64Cases, DecodesOrReturnsInput) {
    EXPECT_EQ(safeDecodeBase64(QString::fromUtf8(GetParam().input)).toStdString(),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SafeDecodeBase64Cases,
    ::testing::Values(DecodeCase{"aGVsbG8gd29ybGQ=", "hello world"},
                      // Both alphabets, also mixed.
                      DecodeCase{"Pz4/Pj8=", "?>?>?"}, DecodeCase{"Pz4_Pj8=", "?>?>?"},
                      DecodeCase{"w7/Dv8O_", "ÿÿÿ"},
                      DecodeCase{"2LPZhNin2YXYnz8-Pn4=", "سلام؟?>>~"},
                      // Not Base64: returned unchanged.
                      DecodeCase{"vless://uuid@host:443", "vless://uuid@host:443"},
                      DecodeCase{"not base64!", "not base64!"},
                      // Padding is required, and only at the end; no white space inside.
                      DecodeCase{"aGVsbG8", "aGVsbG8"}, DecodeCase{"aGVsbG8=aGVs", "aGVsbG8=aGVs"},
                      DecodeCase{"aGVs\nbG8=", "aGVs\nbG8="}, DecodeCase{"Y===", "Y==="},
                      // Base64 whose bytes are not UTF-8.
                      DecodeCase{"/w==", "/w=="}, DecodeCase{"wMA=", "wMA="}, DecodeCase{"", ""}));

}  // namespace
}  // namespace velqor
