/*
 * Builds the two longer text forms, ranges and durations, that the `toString` methods of the
 * document types put together.
 */
#include "singbox/model/SingboxValueText.h"

namespace velqor {

QString SingboxValueText::of(const OptionalRange& value) {
    const auto bound = [](const std::optional<qint64>& b) {
        return b ? QString::number(*b) : QStringLiteral("null");
    };
    return QStringLiteral("OptionalRange(min: %1, max: %2)")
        .arg(bound(value.min()), bound(value.max()));
}

// The sign is split off first so that the divisions work on a positive count. Hours are neither
// padded nor wrapped into days: -3725000042 gives "-1:02:05.000042".
QString SingboxValueText::of(std::chrono::microseconds value) {
    const bool negative = value.count() < 0;
    const qint64 micros = negative ? -value.count() : value.count();
    const qint64 totalSeconds = micros / 1000000;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(totalSeconds / 3600)
        .arg((totalSeconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'))
        .arg(micros % 1000000, 6, 10, QLatin1Char('0'));
}

}  // namespace velqor
