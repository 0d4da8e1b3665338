#pragma once

#include "core/directories/AppDirectoriesProvider.h"
#include "core/state/Provider.h"
#include "features/log/data/LogPathResolver.h"

namespace velqor {

// The log files of the working directory; needs the directories loaded
// (fails before) and is rebuilt when they change.
inline const Provider<LogPathResolver> logPathResolverProvider{
    "logPathResolverProvider",
    [](Ref ref) { return LogPathResolver(requireDirectories(ref).workingDir); }};

}  // namespace velqor
