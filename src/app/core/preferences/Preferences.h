#pragma once

#include <memory>

#include "core/preferences/PreferenceRow.h"
#include "core/preferences/PreferencesEntry.h"

namespace velqor {

// The application preferences that core itself reads. Each feature declares
// its own in a table of its own (WindowPreferences, PerAppProxyPreferences,
// AutoStartPreferences, ConnectionPreferences), in the same row form:
//
//   ref.watch(Preferences::introCompleted)                  // bool
//   co_await container.notifier(Preferences::introCompleted).update(true);
class Preferences {
  public:
    VELQOR_PREFERENCE_ROW(introCompleted, "intro_completed", bool, false)
    VELQOR_PREFERENCE_ROW(acceptedDataConsentVersion, "data_consent_version", int, 0)

    // "enable_analytics", read and written directly by the error-reporting
    // switch: on unless stored otherwise.
    static PreferencesEntry<bool> enableAnalytics(std::shared_ptr<PreferencesStore> store);
};

}  // namespace velqor
