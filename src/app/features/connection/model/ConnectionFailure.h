#pragma once

#include <QString>

#include "core/model/FailureUnion.h"
#include "core/model/PresentedError.h"
#include "features/connection/model/InvalidConfig.h"
#include "features/connection/model/InvalidConfigOption.h"
#include "features/connection/model/MissingNotificationPermission.h"
#include "features/connection/model/MissingVpnPermission.h"
#include "features/connection/model/MissingWarpLicense.h"
#include "features/connection/model/UnexpectedConnectionFailure.h"

namespace velqor {

class Translations;

// Why a connect, reconnect or disconnect failed, or why the core stopped.
using ConnectionFailure =
    FailureUnion<UnexpectedConnectionFailure, MissingVpnPermission, MissingNotificationPermission,
                 MissingWarpLicense, InvalidConfigOption, InvalidConfig>;

// The text form of the held variant ("ConnectionFailure.<variant>(...)").
QString connectionFailureToString(const ConnectionFailure& failure);
// The presentation of the held variant.
PresentedError presentConnectionFailure(const Translations& translations,
                                        const ConnectionFailure& failure);

}  // namespace velqor
