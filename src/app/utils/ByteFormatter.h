#pragma once

#include <QLocale>
#include <QString>

namespace velqor {

// Byte counts for people, in binary units written with the number pattern
// "0.##" followed directly by the unit's symbol ("1.5GiB"): at most two
// decimals, trailing zeros dropped, no grouping. The digits are ASCII in
// every locale; the decimal separator is `locale`'s (the application's
// current locale by default): "1.5GiB" in Persian, "1,5GiB" in French.
class ByteFormatter {
  public:
    // In the largest of B, KiB, MiB, GiB, TiB, PiB, EiB in which the count is
    // at least 1 ("0B" for zero).
    static QString size(qint64 bytes, const QLocale& locale = QLocale());
    // Always in GiB.
    static QString sizeGB(qint64 bytes, const QLocale& locale = QLocale());
    // "<used in GiB> / <total in GiB>".
    static QString sizeOf(qint64 used, qint64 total, const QLocale& locale = QLocale());
};

}  // namespace velqor
