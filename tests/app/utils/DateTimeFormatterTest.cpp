#include <gtest/gtest.h>

#include "utils/DateTimeFormatter.h"

namespace velqor {
namespace {

TEST(DateTimeFormatter, AbbreviatedDateAnd24HourTimeByLocale) {
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 59), Qt::LocalTime);
    const QDateTime morning(QDate(2023, 12, 31), QTime(0, 5), Qt::LocalTime);
    struct Case {
        QLocale locale;
        QDateTime when;
        const char* text;
    };
    for (const auto& c : {
             Case{QLocale(QLocale::English, QLocale::UnitedStates), afternoon, "Mar 5, 2024 14:07"},
             Case{QLocale(QLocale::English, QLocale::UnitedStates), morning, "Dec 31, 2023 00:05"},
             Case{QLocale(QLocale::English, QLocale::UnitedKingdom), afternoon, "5 Mar 2024 14:07"},
             Case{QLocale(QLocale::German, QLocale::Germany), afternoon, "5. März 2024 14:07"},
             Case{QLocale(QLocale::Russian, QLocale::Russia), afternoon,
                  "5 мар. 2024\u202fг. 14:07"},
         }) {
        EXPECT_EQ(DateTimeFormatter::format(c.when, c.locale).toStdString(), c.text)
            << c.locale.name().toStdString();
    }
}

// The locale's words and order, in ASCII digits in every language: one digit
// system on a line, as in the string tables.
TEST(DateTimeFormatter, AsciiDigitsInEveryLocale) {
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7), Qt::UTC);
    struct Case {
        const char* locale;
        const char* text;
    };
    for (const auto& c : {
             Case{"en", "Mar 5, 2024 14:07"},
             Case{"ar", "5 مارس 2024 14:07"},
             Case{"ar_EG", "5 مارس 2024 14:07"},
             Case{"es", "5 mar 2024 14:07"},
             Case{"fa", "5 مارس 2024 14:07"},
             Case{"fr", "5 mars 2024 14:07"},
             Case{"id", "5 Mar 2024 14.07"},
             Case{"pt_BR", "5 de mar. de 2024 14:07"},
             Case{"ru", "5 мар. 2024\u202fг. 14:07"},
             Case{"tr", "5 Mar 2024 14:07"},
             Case{"zh_CN", "2024年3月5日 14:07"},
             Case{"zh_TW", "2024年3月5日 14:07"},
         }) {
        const QString text =
            DateTimeFormatter::format(afternoon, QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(text.toStdString(), c.text) << c.locale;
    }
}

TEST(DateTimeFormatter, WallClockFieldsAndGregorianCalendar) {
    // The fields are written as given, whatever the date-time's zone.
    const QDateTime utc(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(DateTimeFormatter::format(utc, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("Mar 5, 2024 23:30"));
    // Persian keeps the Gregorian year.
    const auto persian = DateTimeFormatter::format(utc, QLocale(QLocale::Persian, QLocale::Iran));
    EXPECT_TRUE(persian.contains(QStringLiteral("2024"))) << persian.toStdString();
    EXPECT_TRUE(DateTimeFormatter::format(QDateTime()).isEmpty());
}

}  // namespace
}  // namespace velqor
