#pragma once

#include <QString>
#include <optional>

#include "core/region/TimeZoneReading.h"

namespace velqor {

// Guesses the user's country from the local time zone, with the system
// locale as tie-break. Gives a two-letter upper-case code; "US" when nothing
// matches.
class RegionDetector {
  public:
    // From the current time zone and the platform's locale.
    static QString detect();
    static QString detect(const TimeZoneReading& zone, const QString& localeName);

    // The code that a zone name alone gives (city table, then the name
    // tests), or none. `name` is lower case.
    static std::optional<QString> codeFromZoneName(const QString& name, int offsetMinutes);

    // The platform's locale name, such as "fa_IR".
    static QString systemLocaleName();
};

}  // namespace velqor
