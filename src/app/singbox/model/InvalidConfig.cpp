/*
 * Text form and translated presentation of a rejected configuration; the optional message appears
 * in both, as "null" in the text when absent.
 */
#include "singbox/model/InvalidConfig.h"

#include "core/localization/Translations.h"

namespace velqor {

QString InvalidConfig::toString() const {
    return QStringLiteral("ConnectionFailure.invalidConfig(message: %1)")
        .arg(message ? *message : QStringLiteral("null"));
}

PresentedError InvalidConfig::present(const Translations& translations) const {
    return PresentedError{translations.errors().singbox().invalidConfig(), message};
}

}  // namespace velqor
