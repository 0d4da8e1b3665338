#pragma once

#include <optional>

#include "core/state/StreamProvider.h"
#include "features/profile/model/ProfileEntity.h"

namespace velqor {

// The active profile, or none; kept alive. Follows the active row of
// profile_entries through a watched query: loading until the database first
// answers, then each changed answer. A database error, or a row that does not
// map to a profile, is the holder's error. Its value carries the
// subscription link (often an access token): observers see its name only.
StreamPtr<std::optional<ProfileEntity>> watchActiveProfile(Ref ref);

inline const StreamProvider<std::optional<ProfileEntity>> activeProfileProvider{
    "activeProfileProvider", &watchActiveProfile, {.secret = true}};

}  // namespace velqor
