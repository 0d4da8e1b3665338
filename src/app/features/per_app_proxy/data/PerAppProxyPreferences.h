#pragma once

#include <QDateTime>
#include <optional>

#include "core/model/Region.h"
#include "core/preferences/PreferenceRow.h"
#include "features/per_app_proxy/model/PerAppProxyMode.h"

namespace velqor {

// The per-app proxy's preferences (see VELQOR_PREFERENCE_ROW for the row form).
class PerAppProxyPreferences {
  public:
    VELQOR_PREFERENCE_ROW(perAppProxyMode, "per_app_proxy_mode", PerAppProxyMode,
                          PerAppProxyMode::off)
    // ISO-8601 text; none removes the key; text that does not parse reads as none.
    VELQOR_PREFERENCE_ROW(autoAppsSelectionLastUpdate, "auto_apps_selection_last_update",
                          std::optional<QDateTime>, std::nullopt)
    VELQOR_PREFERENCE_ROW(autoAppsSelectionUpdateInterval, "auto_apps_selection_update_interval",
                          double, 1.0)
    // The region's name; none is written as the empty text, which reads as none.
    VELQOR_PREFERENCE_ROW(autoAppsSelectionRegion, "auto_apps_selection_region",
                          std::optional<Region>, std::nullopt)
};

}  // namespace velqor
