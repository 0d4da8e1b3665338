#pragma once

#include <optional>

#include "core/async/ReplaySubject.h"
#include "core/state/StreamProvider.h"
#include "features/profile/model/ProfileEntity.h"

namespace velqor {

// The active profile, or none; kept alive. Until the profile store feeds it,
// there is never an active profile.
inline const StreamProvider<std::optional<ProfileEntity>> activeProfileProvider{
    "activeProfileProvider", [](Ref) -> StreamPtr<std::optional<ProfileEntity>> {
        return ReplaySubject<std::optional<ProfileEntity>>::seeded(std::nullopt);
    }};

}  // namespace velqor
