#pragma once

#include <QString>

namespace velqor {

// Why the core stopped.
enum class CoreAlert {
    emptyConfiguration,
    requestVPNPermission,
    requestNotificationPermission,
    startCommandServer,
    createService,
    startService,
    alreadyStarted,
    startFailed,
};

// The value's name, e.g. "startService" (used in failure texts).
QString coreAlertName(CoreAlert alert);
// "CoreAlert." followed by the name.
QString toText(CoreAlert alert);

}  // namespace velqor
