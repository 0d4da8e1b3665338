#pragma once

#include "core/preferences/LocalePreferences.h"
#include "core/state/NotifierProvider.h"

namespace velqor {

// The interface locale (state AppLocale); kept alive.
inline const NotifierProvider<LocalePreferences> localePreferencesProvider{
    "localePreferencesProvider"};

}  // namespace velqor
