/*
 * Checks the texts of the manual form and builds a user override from its values. The error
 * functions return an empty string for a valid field; userOverride runs neither of them.
 */
#include "features/profile/model/ManualProfileForm.h"

#include <cmath>

#include "core/localization/Translations.h"
#include "utils/Validators.h"

namespace velqor {

QString ManualProfileForm::nameError(const QString& name, const Translations& translations) {
    return name.isEmpty() ? translations.pages().profileDetails().form().emptyName() : QString();
}

QString ManualProfileForm::urlError(const QString& url, const Translations& translations) {
    return isUrl(url) ? QString() : translations.pages().profileDetails().form().invalidUrl();
}

std::optional<qint64> ManualProfileForm::interval(double sliderValue) {
    // Converting NaN or infinity to qint64 is undefined, so both end here as no interval. 0.9
    // gives none too, while 5.7 is cut to 5.
    if (!std::isfinite(sliderValue) || sliderValue < 1) {
        return std::nullopt;
    }
    return static_cast<qint64>(std::trunc(sliderValue));
}

UserOverride ManualProfileForm::userOverride(const QString& name, bool disableAutoUpdate,
                                             double sliderValue) {
    UserOverride result;
    result.version = 1;
    result.name = name.trimmed();
    result.isAutoUpdateDisable = disableAutoUpdate;
    result.updateInterval = interval(sliderValue);
    return result;
}

}  // namespace velqor
