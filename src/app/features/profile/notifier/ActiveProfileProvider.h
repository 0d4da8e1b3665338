#pragma once

#include <optional>

#include "core/state/StreamProvider.h"
#include "features/profile/model/ProfileEntity.h"

namespace velqor {

// The active profile, or none; kept alive. Follows the active row of
// profile_entries through a watched query: loading until the database first
// answers, then each answer (a database error is the holder's error).
StreamPtr<std::optional<ProfileEntity>> watchActiveProfile(Ref ref);

inline const StreamProvider<std::optional<ProfileEntity>> activeProfileProvider{
    "activeProfileProvider", &watchActiveProfile};

}  // namespace velqor
