/*
 * Turns core alerts into text, bare or prefixed; the bare name also opens the failure text that
 * CoreStatus::getCoreAlert builds.
 */
#include "singbox/model/CoreAlert.h"

namespace velqor {

QString coreAlertName(CoreAlert alert) {
    // There is no default label, so compilers that check enum switches can report an enumerator
    // missing here.
    switch (alert) {
        case CoreAlert::emptyConfiguration:
            return QStringLiteral("emptyConfiguration");
        case CoreAlert::requestVPNPermission:
            return QStringLiteral("requestVPNPermission");
        case CoreAlert::requestNotificationPermission:
            return QStringLiteral("requestNotificationPermission");
        case CoreAlert::startCommandServer:
            return QStringLiteral("startCommandServer");
        case CoreAlert::createService:
            return QStringLiteral("createService");
        case CoreAlert::startService:
            return QStringLiteral("startService");
        case CoreAlert::alreadyStarted:
            return QStringLiteral("alreadyStarted");
        case CoreAlert::startFailed:
            return QStringLiteral("startFailed");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; it reads
    // as a failed start.
    return QStringLiteral("startFailed");
}

QString toText(CoreAlert alert) {
    return QStringLiteral("CoreAlert.") + coreAlertName(alert);
}

}  // namespace velqor
