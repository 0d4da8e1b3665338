#pragma once

#include <QCoro/QCoroTask>

#include "core/app_info/AppInfo.h"
#include "core/app_info/AppInfoEntity.h"
#include "core/app_info/EnvironmentProvider.h"
#include "core/state/FutureProvider.h"

namespace velqor {

// The running build's information, in the environment of `environmentProvider`.
inline const FutureProvider<AppInfoEntity> appInfoProvider{
    "appInfoProvider", [](Ref ref) -> QCoro::Task<AppInfoEntity> {
        co_return AppInfo::load(ref.watch(environmentProvider));
    }};

}  // namespace velqor
