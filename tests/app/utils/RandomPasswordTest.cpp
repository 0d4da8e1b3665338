#include <gtest/gtest.h>

#include <QSet>

#include "utils/RandomPassword.h"

namespace velqor {
namespace {

TEST(RandomPasswordTest, LettersAndDigitsOfTheAskedLength) {
    QSet<char> seen;
    for (int round = 0; round < 50; ++round) {
        const QByteArray password = RandomPassword::generate(100);
        ASSERT_EQ(password.size(), 100);
        for (const char c : password) {
            ASSERT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
                << c;
            seen.insert(c);
        }
    }
    // 5000 draws reach every one of the 62 characters.
    EXPECT_EQ(seen.size(), 62);
    EXPECT_NE(RandomPassword::generate(100), RandomPassword::generate(100));
}

}  // namespace
}  // namespace velqor
