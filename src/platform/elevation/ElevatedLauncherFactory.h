#pragma once

#include <QString>
#include <memory>

#include "platform/elevation/ElevatedLauncher.h"

namespace velqor::platform {

// Picks the elevated launcher: "none" runs commands without elevation (tests,
// development), and so does a process that runs as root already; otherwise
// the platform's own (pkexec on Linux, the script runner on macOS).
class ElevatedLauncherFactory {
  public:
    // Reads the mode from the environment variable VELQOR_ELEVATION, and
    // whether this process runs as root.
    static std::shared_ptr<ElevatedLauncher> create();
    static std::shared_ptr<ElevatedLauncher> create(const QString& mode);
    static std::shared_ptr<ElevatedLauncher> create(const QString& mode, bool alreadyRoot);
};

}  // namespace velqor::platform
