/*
 * Checks the text ByteFormatter gives for sizes: in the largest fitting unit, always in GiB, and
 * as a used and total pair. Expected values have at most two decimals, no trailing zeros and no
 * space before the unit. The locale is passed in, so the results do not depend on the machine's
 * settings.
 */
#include <gtest/gtest.h>

#include "utils/ByteFormatter.h"

namespace velqor {
namespace {

// Typed as qint64 so that products such as 5000 * GiB are computed in 64 bits; int would overflow.
constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;
constexpr qint64 GiB = 1024 * MiB;
constexpr qint64 TiB = 1024 * GiB;

const QLocale english(QLocale::English, QLocale::UnitedStates);

TEST(ByteFormatter, SizeInLargestUnit) {
    struct Case {
        qint64 bytes;
        const char* text;
    };
    // 1234567 / 1048576 is 1.177 and rounds to 1.18. The unit is chosen before rounding: GiB - 1
    // is still below one GiB, so it reads 1024MiB and not 1GiB. The last two cases reach the top
    // of qint64, where 2^62 is 4EiB.
    for (const auto& c :
         {Case{0, "0B"}, Case{1, "1B"}, Case{1023, "1023B"}, Case{KiB, "1KiB"},
          Case{1536, "1.5KiB"}, Case{MiB + MiB / 4, "1.25MiB"}, Case{1234567, "1.18MiB"},
          Case{GiB - 1, "1024MiB"}, Case{3 * GiB + GiB / 3, "3.33GiB"}, Case{TiB, "1TiB"},
          Case{1024 * TiB, "1PiB"}, Case{qint64{1} << 62, "4EiB"},
          Case{std::numeric_limits<qint64>::max(), "8EiB"}}) {
        EXPECT_EQ(ByteFormatter::size(c.bytes, english).toStdString(), c.text) << c.bytes;
    }
}

TEST(ByteFormatter, SizeInGiB) {
    EXPECT_EQ(ByteFormatter::sizeGB(GiB + GiB / 2, english), QStringLiteral("1.5GiB"));
    EXPECT_EQ(ByteFormatter::sizeGB(0, english), QStringLiteral("0GiB"));
    // 1 MiB is about 0.001 GiB and rounds to 0, while 10 MiB is about 0.0098 and rounds to 0.01.
    EXPECT_EQ(ByteFormatter::sizeGB(MiB, english), QStringLiteral("0GiB"));
    EXPECT_EQ(ByteFormatter::sizeGB(10 * MiB, english), QStringLiteral("0.01GiB"));
    // No grouping separator.
    EXPECT_EQ(ByteFormatter::sizeGB(5000 * GiB, english), QStringLiteral("5000GiB"));
    EXPECT_EQ(ByteFormatter::sizeOf(0, 10 * GiB, english), QStringLiteral("0GiB / 10GiB"));
}

// ASCII digits in every language, with the language's decimal separator.
TEST(ByteFormatter, AsciiDigitsWithTheLocalesSeparator) {
    struct Case {
        QLocale locale;
        const char* gib;
        const char* size;
    };
    // 5000 GiB / 1024 is 4.8828, hence 4.88 TiB. The Arabic and Persian rows expect a point along
    // with the ASCII digits.
    for (const auto& c : {
             Case{QLocale(QStringLiteral("en")), "1.5GiB", "4.88TiB"},
             Case{QLocale(QStringLiteral("ar")), "1.5GiB", "4.88TiB"},
             Case{QLocale(QStringLiteral("ar_EG")), "1.5GiB", "4.88TiB"},
             Case{QLocale(QStringLiteral("es")), "1,5GiB", "4,88TiB"},
             Case{QLocale(QStringLiteral("fa")), "1.5GiB", "4.88TiB"},
             Case{QLocale(QStringLiteral("fr")), "1,5GiB", "4,88TiB"},
             Case{QLocale(QStringLiteral("id")), "1,5GiB", "4,88TiB"},
             Case{QLocale(QStringLiteral("pt_BR")), "1,5GiB", "4,88TiB"},
             Case{QLocale(QStringLiteral("ru")), "1,5GiB", "4,88TiB"},
             Case{QLocale(QStringLiteral("tr")), "1,5GiB", "4,88TiB"},
             Case{QLocale(QStringLiteral("zh_CN")), "1.5GiB", "4.88TiB"},
             Case{QLocale(QStringLiteral("zh_TW")), "1.5GiB", "4.88TiB"},
             Case{QLocale(QLocale::German, QLocale::Germany), "1,5GiB", "4,88TiB"},
             Case{QLocale::c(), "1.5GiB", "4.88TiB"},
         }) {
        // Names the locale in a failure message, since the loop runs the same checks for the whole
        // table.
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(ByteFormatter::sizeGB(GiB + GiB / 2, c.locale).toStdString(), c.gib);
        EXPECT_EQ(ByteFormatter::size(5000 * GiB, c.locale).toStdString(), c.size);
        // Whole numbers have no separator, so one expected text fits the whole table.
        EXPECT_EQ(ByteFormatter::sizeOf(7 * GiB, 50 * GiB, c.locale),
                  QStringLiteral("7GiB / 50GiB"));
    }
}

}  // namespace
}  // namespace velqor
