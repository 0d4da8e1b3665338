#pragma once

#include "core/app_info/AppInfoEntity.h"
#include "core/app_info/Environment.h"

namespace velqor {

// Builds the application information: name, version and build number from the
// build, the release from its build-time setting, "linux" and the
// distribution's name and version from the running system.
class AppInfo {
  public:
    static AppInfoEntity load(Environment environment);
};

}  // namespace velqor
