#pragma once

#include <memory>

#include "core/analytics/PreferenceStartupAnalytics.h"
#include "core/analytics/StartupAnalytics.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/Provider.h"

namespace velqor {

// Error reporting as start-up sees it (needs the preference store loaded).
// The error-reporting controller replaces this build with its own.
inline const Provider<std::shared_ptr<StartupAnalytics>> startupAnalyticsProvider{
    "startupAnalyticsProvider", [](Ref ref) -> std::shared_ptr<StartupAnalytics> {
        return std::make_shared<PreferenceStartupAnalytics>(
            loadedPreferencesStore(ref, QStringLiteral("startupAnalyticsProvider")));
    }};

}  // namespace velqor
