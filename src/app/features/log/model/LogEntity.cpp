#include "features/log/model/LogEntity.h"

namespace velqor {

namespace {
QString utcText(std::chrono::sys_time<std::chrono::microseconds> time) {
    using namespace std::chrono;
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
    if (micros % 1000 != 0) {
        text += QStringLiteral("%1").arg(static_cast<qlonglong>(micros % 1000), 3, 10,
                                         QLatin1Char('0'));
    }
    return text + QLatin1Char('Z');
}
}  // namespace

QString LogEntity::toString() const {
    return QStringLiteral("LogEntity(level: %1, time: %2, message: %3)")
        .arg(logLevelToString(level), utcText(time), message);
}

}  // namespace velqor
