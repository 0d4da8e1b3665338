#include "platform/elevation/ElevatedLauncherFactory.h"

#include "platform/elevation/OsascriptLauncher.h"
#include "platform/elevation/PkexecLauncher.h"
#include "platform/elevation/UnelevatedLauncher.h"

namespace velqor::platform {

std::shared_ptr<ElevatedLauncher> ElevatedLauncherFactory::create() {
    return create(qEnvironmentVariable("VELQOR_ELEVATION"));
}

std::shared_ptr<ElevatedLauncher> ElevatedLauncherFactory::create(const QString& mode) {
    if (mode == QLatin1String("none")) {
        return std::make_shared<UnelevatedLauncher>();
    }
#ifdef Q_OS_MACOS
    return std::make_shared<OsascriptLauncher>();
#else
    return std::make_shared<PkexecLauncher>();
#endif
}

}  // namespace velqor::platform
