#pragma once

#include <QString>

#include "core/model/FailureUnion.h"
#include "core/model/PresentedError.h"
#include "singbox/model/InvalidConfig.h"
#include "singbox/model/InvalidConfigOption.h"
#include "singbox/model/MissingNotificationPermission.h"
#include "singbox/model/MissingVpnPermission.h"
#include "singbox/model/MissingWarpLicense.h"
#include "singbox/model/UnexpectedConnectionFailure.h"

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
