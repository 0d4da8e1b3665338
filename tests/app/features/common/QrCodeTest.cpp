#include <gtest/gtest.h>

#include "features/common/model/QrCode.h"

namespace velqor {
namespace {

TEST(QrCode, EncodesTextIntoASquareWithFinderPatterns) {
    const auto code = QrCode::encode("socks5://127.0.0.1:2334");
    ASSERT_TRUE(code);
    EXPECT_EQ((code->size() - 17) % 4, 0) << "a QR version's size";
    // The top-left finder pattern: a dark 7x7 ring around a light ring.
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(code->isDark(i, 0));
        EXPECT_TRUE(code->isDark(0, i));
    }
    EXPECT_FALSE(code->isDark(1, 1));
    EXPECT_TRUE(code->isDark(3, 3));
    const auto longer = QrCode::encode(QString(300, 'a'));
    ASSERT_TRUE(longer);
    EXPECT_GT(longer->size(), code->size());
    EXPECT_FALSE(QrCode::encode(QString(8000, 'a'))) << "too long for any version";
}

}  // namespace
}  // namespace velqor
