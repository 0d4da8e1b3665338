#pragma once

#include "core/preferences/PreferenceRow.h"

namespace velqor {

// The connection's preferences (see VELQOR_PREFERENCE_ROW for the row form).
class ConnectionPreferences {
  public:
    // Lifts the core's memory limit when it starts.
    VELQOR_PREFERENCE_ROW(disableMemoryLimit, "disable_memory_limit", bool, true)
};

}  // namespace velqor
