/*
 * Maps AppLocale::values() through platformLocale(), so a locale added there appears here in the
 * same position.
 */
#include "core/localization/AppLocaleUtils.h"

#include "core/localization/AppLocale.h"

namespace velqor {

QList<QLocale> AppLocaleUtils::supportedLocales() {
    QList<QLocale> locales;
    for (const auto locale : AppLocale::values()) {
        locales << locale.platformLocale();
    }
    return locales;
}

}  // namespace velqor
