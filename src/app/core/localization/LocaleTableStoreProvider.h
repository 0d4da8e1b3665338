#pragma once

#include "core/localization/LocaleTableStore.h"
#include "core/state/Provider.h"

namespace velqor {

// Where the string tables of the locales come from: the application's tables
// (tests override it with a directory of their own; the store must outlive
// the container).
inline const Provider<LocaleTableStore*> localeTableStoreProvider{
    "localeTableStoreProvider", [](Ref) { return &LocaleTableStore::shared(); }};

}  // namespace velqor
