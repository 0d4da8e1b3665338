#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace velqor {

// Dates for people: the date in the locale's abbreviated form (skeleton
// "yMMMd") and the 24-hour time (skeleton "Hm"), joined by a space, such as
// "Mar 5, 2024 14:07" in English. The date-time is written with its own
// wall-clock fields, in the Gregorian calendar, in ASCII digits in every
// locale ("5 مارس 2024 14:07" in Persian); `locale` is the application's
// current locale by default.
class DateTimeFormatter {
  public:
    static QString format(const QDateTime& dateTime, const QLocale& locale = QLocale());
};

}  // namespace velqor
