#pragma once

#include "core/state/NotifierProvider.h"
#include "features/profile/notifier/AddProfileNotifier.h"

namespace velqor {

// The add of a profile by hand. Auto-disposed, but kept 60 s after its last
// listener leaves (its build asks for that), so the container, not the
// sheet, owns an add that runs on after the sheet closed.
inline const NotifierProvider<AddProfileNotifier> addProfileNotifierProvider{
    "addProfileNotifierProvider", {.autoDispose = true}};

}  // namespace velqor
