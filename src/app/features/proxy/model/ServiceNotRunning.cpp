/*
 * Gives the not-running failure its two texts, a translated one for the user and a fixed one;
 * neither depends on any stored data.
 */
#include "features/proxy/model/ServiceNotRunning.h"

#include "core/localization/Translations.h"

namespace velqor {

PresentedError ServiceNotRunning::present(const Translations& translations) const {
    return {translations.errors().singbox().serviceNotRunning(), std::nullopt};
}

QString ServiceNotRunning::toString() const {
    return QStringLiteral("ProxyFailure.serviceNotRunning()");
}

}  // namespace velqor
