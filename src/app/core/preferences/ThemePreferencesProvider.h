#pragma once

#include "core/preferences/ThemePreferences.h"
#include "core/state/NotifierProvider.h"

namespace velqor {

// The theme mode (state AppThemeMode); kept alive.
inline const NotifierProvider<ThemePreferences> themePreferencesProvider{
    "themePreferencesProvider"};

}  // namespace velqor
