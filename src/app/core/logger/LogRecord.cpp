/*
 * Splits the time into whole seconds, converted to local time, and leftover microseconds, printed
 * as the fraction.
 */
#include "core/logger/LogRecord.h"

#include <ctime>

namespace velqor {

QString LogRecord::timeOfDay() const {
    using namespace std::chrono;
    // Rounding down keeps the fraction non-negative even for times before 1970.
    const auto seconds = floor<std::chrono::seconds>(time);
    const auto fraction = (time - seconds).count();  // microseconds, 0..999999
    const std::time_t whole = seconds.time_since_epoch().count();
    std::tm local{};
    localtime_r(&whole, &local);
    auto text = QStringLiteral("%1:%2:%3.%4")
                    .arg(local.tm_hour, 2, 10, QLatin1Char('0'))
                    .arg(local.tm_min, 2, 10, QLatin1Char('0'))
                    .arg(local.tm_sec, 2, 10, QLatin1Char('0'))
                    .arg(static_cast<int>(fraction / 1000), 3, 10, QLatin1Char('0'));
    // A fraction of 123045 gives ".123" and then "045"; 123000 stops at ".123".
    if (const auto micros = static_cast<int>(fraction % 1000); micros != 0) {
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    }
    return text;
}

}  // namespace velqor
