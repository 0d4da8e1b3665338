#include <gtest/gtest.h>

#include <QString>

#include "core/utils/StringX.h"

namespace velqor {
namespace {

TEST(StringX, TextDirectionEstimate) {
    using D = std::optional<Qt::LayoutDirection>;
    struct Case {
        const char* text;
        D expected;
    };
    for (const auto& c : {
             Case{"", std::nullopt},
             Case{"سلام دنیا", Qt::RightToLeft},
             Case{"پروفایل من", Qt::RightToLeft},
             Case{"hello world", Qt::LeftToRight},
             // One Persian word among four English ones: 20 %.
             Case{"my سلام new profile here", Qt::LeftToRight},
             // Two of four: 50 %, above 40 %.
             Case{"سلام دنیا new profile", Qt::RightToLeft},
             // Exactly 40 % is not more than 40 %.
             Case{"سلام دنیا one two three", Qt::LeftToRight},
             // Digits and plain web addresses are not counted.
             Case{"سلام http://a.example http://b.example 12345", Qt::RightToLeft},
             // Only the plain scheme is left out: secure addresses count as words.
             Case{"سلام https://a.example https://b.example", Qt::LeftToRight},
             Case{"123 456", Qt::LeftToRight},
             Case{"http://example.com", Qt::LeftToRight},
             Case{"۱۲۳ سرور", Qt::RightToLeft},
             // A word counts by its first strongly directional letter.
             Case{"(سلام) abcسلام", Qt::RightToLeft},
             Case{"abcسلام def", Qt::LeftToRight},
             Case{"שלום world", Qt::RightToLeft},
             Case{"مرحبا بالعالم", Qt::RightToLeft},
             // Runs of white space split once; space alone has no words.
             Case{"  سلام \t\n world  ", Qt::RightToLeft},
             Case{"   ", Qt::LeftToRight},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringX::textDirection(QString::fromUtf8(c.text)), c.expected);
    }
}

}  // namespace
}  // namespace velqor
