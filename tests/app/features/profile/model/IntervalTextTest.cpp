#include <gtest/gtest.h>

#include "core/localization/AppLocale.h"
#include "core/localization/TranslationLoadFailure.h"
#include "core/localization/Translations.h"
#include "features/profile/model/IntervalText.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

TEST(IntervalTextTest, HoursThenDaysAndHours) {
    const Translations en;
    const std::vector<std::pair<int, QString>> rows{
        {0, "Auto"},          {1, "1 hour"},         {23, "23 hours"}, {24, "1 day "},
        {25, "1 day 1 hour"}, {30, "1 day 6 hours"}, {48, "2 days "},  {50, "2 days 2 hours"},
        {96, "4 days "},      {-3, "Auto"},
    };
    for (const auto& [hours, text] : rows) {
        EXPECT_EQ(intervalText(hours, en), text) << hours;
    }
}

// Another language's tree gives its own words, with the same shape.
TEST(IntervalTextTest, PersianTree) {
    auto built = testing::runTask(AppLocale(AppLocale::fa).build());
    ASSERT_TRUE(built.has_value());
    const auto& fa = **built;
    EXPECT_EQ(intervalText(0, fa), fa.common().auto_());
    EXPECT_EQ(intervalText(30, fa),
              fa.common().interval().day(1) + " " + fa.common().interval().hour(6));
    EXPECT_TRUE(intervalText(30, fa).contains(QStringLiteral("روز")));
    EXPECT_TRUE(intervalText(24, fa).endsWith(QLatin1Char(' ')));
}

}  // namespace
}  // namespace velqor
