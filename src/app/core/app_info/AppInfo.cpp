#include "core/app_info/AppInfo.h"

#include <QSysInfo>

#include "core/app_info/BuildInfo.h"
#include "core/app_info/Release.h"

namespace velqor {

AppInfoEntity AppInfo::load(Environment environment) {
    AppInfoEntity info;
    info.name = BuildInfo::appName();
    info.version = BuildInfo::version();
    info.buildNumber = BuildInfo::buildNumber();
    info.release = readRelease();
    info.operatingSystem = QStringLiteral("linux");
    info.operatingSystemVersion = QSysInfo::prettyProductName();
    info.environment = environment;
    return info;
}

}  // namespace velqor
