#pragma once

#include "core/state/StreamProvider.h"

namespace velqor {

// Whether profile_entries holds at least one row; kept alive. Follows the
// row count, passing a value on only when it differs from the last one.
StreamPtr<bool> hasAnyProfile(Ref ref);

inline const StreamProvider<bool> hasAnyProfileProvider{"hasAnyProfileProvider", &hasAnyProfile};

}  // namespace velqor
