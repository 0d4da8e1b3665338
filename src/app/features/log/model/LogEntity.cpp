/*
 * Turns log records into text. A timestamp is first held within the calendar's range, then split
 * into a day and a time of day, and the pieces are written with zero padding. toString() builds on
 * timeText(), so a record's text carries the same form of the time.
 */
#include "features/log/model/LogEntity.h"

#include <algorithm>

namespace velqor {

namespace {
// The calendar types hold the years -32767 to 32767; a timestamp outside
// (a peer may send any number) is shown at the nearest end of that range.
std::chrono::sys_time<std::chrono::microseconds> clampToCalendar(
    std::chrono::sys_time<std::chrono::microseconds> time) {
    using namespace std::chrono;
    constexpr sys_time<microseconds> earliest{sys_days{year::min() / January / 1}};
    // The last moment of the last day: the start of the day after it, less one microsecond.
    constexpr sys_time<microseconds> latest{sys_days{year::max() / December / 31} + days{1} -
                                            microseconds{1}};
    return std::clamp(time, earliest, latest);
}

}  // namespace

QString LogEntity::timeText(std::chrono::sys_time<std::chrono::microseconds> unclamped) {
    using namespace std::chrono;
    const auto time = clampToCalendar(unclamped);
    // Rounds down, before 1970 too, so the clock part is not negative: one microsecond before the
    // epoch gives 1969-12-31 and 23:59:59.999999.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    const auto micros = clock.subseconds().count();
    auto text = QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
                    .arg(static_cast<int>(date.year()), 4, 10, QLatin1Char('0'))
                    .arg(static_cast<unsigned>(date.month()), 2, 10, QLatin1Char('0'))
                    .arg(static_cast<unsigned>(date.day()), 2, 10, QLatin1Char('0'))
                    .arg(clock.hours().count(), 2, 10, QLatin1Char('0'))
                    .arg(clock.minutes().count(), 2, 10, QLatin1Char('0'))
                    .arg(static_cast<qlonglong>(clock.seconds().count()), 2, 10, QLatin1Char('0'))
                    .arg(static_cast<qlonglong>(micros / 1000), 3, 10, QLatin1Char('0'));
    // The text already ends in milliseconds; this adds the last three digits. 123456 microseconds
    // give "123" and then "456", while 123000 stay "123".
    if (micros % 1000 != 0) {
        text += QStringLiteral("%1").arg(static_cast<qlonglong>(micros % 1000), 3, 10,
                                         QLatin1Char('0'));
    }
    return text + QLatin1Char('Z');
}

QString LogEntity::toString() const {
    return QStringLiteral("LogEntity(level: %1, time: %2, message: %3)")
        .arg(logLevelToString(level), timeText(time), message);
}

}  // namespace velqor
