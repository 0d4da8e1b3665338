#pragma once

#include <QString>

namespace velqor {

// The local time zone at one moment.
struct TimeZoneReading {
    // Offset from UTC in whole minutes, east positive (Tehran: 210).
    int offsetMinutes = 0;
    // The zone's name: its IANA identifier where the system knows it
    // ("Asia/Tehran"), else its abbreviation ("IRST").
    QString name;

    // The process's local time zone now (follows TZ).
    static TimeZoneReading current();
};

}  // namespace velqor
