#pragma once

#include "core/preferences/PreferenceRow.h"
#include "features/auto_start/model/AutoStartIntent.h"

namespace velqor {

// The start-with-the-system preference (see VELQOR_PREFERENCE_ROW for the row form).
class AutoStartPreferences {
  public:
    VELQOR_PREFERENCE_ROW(autoStartIntent, "auto_start_intent", AutoStartIntent,
                          AutoStartIntent::unset)
};

}  // namespace velqor
