/*
 * Builds the analytics entry without options: a plain boolean, unconverted, unvalidated and not
 * secret.
 */
#include "core/preferences/Preferences.h"

namespace velqor {

PreferencesEntry<bool> Preferences::enableAnalytics(std::shared_ptr<PreferencesStore> store) {
    return PreferencesEntry<bool>(std::move(store), QStringLiteral("enable_analytics"), true);
}

}  // namespace velqor
