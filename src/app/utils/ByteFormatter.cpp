/*
 * Formats byte counts with binary units: size() picks the unit, sizeGB() fixes it at GiB, and both
 * leave rounding and the locale's decimal separator to withUnit().
 */
#include "utils/ByteFormatter.h"

#include <array>
#include <cmath>

#include "utils/LatinDigitLocale.h"

namespace velqor {

namespace {

constexpr std::array<const char*, 7> kUnits = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};

QString withUnit(double value, int unit, const QLocale& locale) {
    // Two decimals at most, then the shortest text of that number: 1.50 -> "1.5".
    const double rounded = std::round(value * 100.0) / 100.0;
    // A tiny negative value rounds to -0.0, which equals 0.0 and is swapped for it to avoid
    // printing "-0".
    QString number =
        QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', QLocale::FloatingPointShortest);
    number.replace(QLatin1Char('.'), LatinDigitLocale::decimalSeparator(locale));
    return number + QLatin1String(kUnits[unit]);
}

}  // namespace

QString ByteFormatter::size(qint64 bytes, const QLocale& locale) {
    double value = static_cast<double>(bytes);
    int unit = 0;
    // Comparing the magnitude lets negative counts scale too: 1536 is divided once to 1.5 KiB,
    // -1536 to -1.5 KiB.
    while (unit + 1 < static_cast<int>(kUnits.size()) && std::fabs(value) >= 1024.0) {
        value /= 1024.0;
        ++unit;
    }
    return withUnit(value, unit, locale);
}

QString ByteFormatter::sizeGB(qint64 bytes, const QLocale& locale) {
    // Unit 3 is the index of "GiB" in kUnits and must match the three divisions by 1024.
    return withUnit(static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0), 3, locale);
}

QString ByteFormatter::sizeOf(qint64 used, qint64 total, const QLocale& locale) {
    return sizeGB(used, locale) + QStringLiteral(" / ") + sizeGB(total, locale);
}

}  // namespace velqor
