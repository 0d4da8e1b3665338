#pragma once

#include "core/app_info/AppInfoEntity.h"

namespace velqor::testing {

// The application's description as a Linux build of version 2.1.0 gives it.
inline AppInfoEntity testAppInfo() {
    AppInfoEntity info;
    info.name = QStringLiteral("Velqor");
    info.version = QStringLiteral("2.1.0");
    info.operatingSystem = QStringLiteral("linux");
    return info;
}

}  // namespace velqor::testing
