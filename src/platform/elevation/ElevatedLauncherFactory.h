#pragma once

#include <QString>
#include <memory>

#include "platform/elevation/ElevatedLauncher.h"

namespace velqor::platform {

// Picks the elevated launcher: "none" runs commands without elevation (tests,
// development); otherwise the platform's own (pkexec on Linux, the script
// runner on macOS).
class ElevatedLauncherFactory {
  public:
    // Reads the mode from the environment variable VELQOR_ELEVATION.
    static std::shared_ptr<ElevatedLauncher> create();
    static std::shared_ptr<ElevatedLauncher> create(const QString& mode);
};

}  // namespace velqor::platform
