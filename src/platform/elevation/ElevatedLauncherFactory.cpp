/*
 * Chooses which launcher runs commands; the shorter overloads funnel into the last one, which
 * decides from the mode and the root flag.
 */
#include "platform/elevation/ElevatedLauncherFactory.h"

#include <unistd.h>

#include "platform/elevation/OsascriptLauncher.h"
#include "platform/elevation/PkexecLauncher.h"
#include "platform/elevation/UnelevatedLauncher.h"

namespace velqor::platform {

std::shared_ptr<ElevatedLauncher> ElevatedLauncherFactory::create() {
    // An unset variable yields an empty mode, which is treated like any value other than exactly
    // `none`.
    return create(qEnvironmentVariable("VELQOR_ELEVATION"), ::geteuid() == 0);
}

std::shared_ptr<ElevatedLauncher> ElevatedLauncherFactory::create(const QString& mode) {
    // The process's own user is not looked at here, so the mode alone decides, even for root.
    return create(mode, false);
}

std::shared_ptr<ElevatedLauncher> ElevatedLauncherFactory::create(const QString& mode,
                                                                  bool alreadyRoot) {
    // Root has the rights already: nothing to ask for, and no polkit agent
    // to ask through.
    if (mode == QLatin1String("none") || alreadyRoot) {
        return std::make_shared<UnelevatedLauncher>();
    }
#ifdef Q_OS_MACOS
    return std::make_shared<OsascriptLauncher>();
#else
    return std::make_shared<PkexecLauncher>();
#endif
}

}  // namespace velqor::platform
