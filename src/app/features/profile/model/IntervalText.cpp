/*
 * Turns whole hours into localized text by splitting them into days and leftover hours, so 49
 * gives two days and one hour.
 */
#include "features/profile/model/IntervalText.h"

#include "core/localization/Translations.h"

namespace velqor {

QString intervalText(int hours, const Translations& translations) {
    const auto& interval = translations.common().interval();
    if (hours <= 0) {
        return translations.common().auto_();
    }
    if (hours < 24) {
        return interval.hour(hours);
    }
    return interval.day(hours / 24) + QLatin1Char(' ') + interval.hour(hours % 24);
}

}  // namespace velqor
