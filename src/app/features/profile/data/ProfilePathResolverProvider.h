#pragma once

#include "core/directories/AppDirectoriesProvider.h"
#include "core/state/Provider.h"
#include "features/profile/data/ProfilePathResolver.h"

namespace velqor {

// The profile path resolver over the loaded working directory; fails while
// the directories are not loaded.
inline const Provider<ProfilePathResolver> profilePathResolverProvider{
    "profilePathResolverProvider",
    [](Ref ref) { return ProfilePathResolver(requireDirectories(ref).workingDir); }};

}  // namespace velqor
