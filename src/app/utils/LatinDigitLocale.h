#pragma once

#include <unicode/locid.h>

#include <QLocale>
#include <QString>

namespace velqor {

// The figures the application writes for people (sizes, dates, counts) are
// ASCII digits in every language, the digits of the string tables, so that
// no line mixes two digit systems (Persian and Arabic would otherwise write
// their own digits beside the tables' ASCII ones). Everything else stays the
// locale's own: month names, separators, word order.
class LatinDigitLocale {
  public:
    // `locale` as an ICU locale that writes ASCII digits, in the Gregorian
    // calendar; American English for the C locale.
    static icu::Locale icu(const QLocale& locale);
    // The decimal separator `locale` puts between ASCII digits: "." in
    // English, Persian and Arabic, "," in French or Russian.
    static QString decimalSeparator(const QLocale& locale);
};

}  // namespace velqor
