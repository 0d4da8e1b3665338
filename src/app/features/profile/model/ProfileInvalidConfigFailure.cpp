/*
 * Turns a rejected configuration into log text and into the error shown to the user.
 */
#include "features/profile/model/ProfileInvalidConfigFailure.h"

#include "core/localization/Translations.h"

namespace velqor {

QString ProfileInvalidConfigFailure::toString() const {
    const QString null = QStringLiteral("null");
    return QStringLiteral("ProfileFailure.invalidConfig(message: %1, configOptionFailure: %2)")
        .arg(message.value_or(null), configOptionFailure ? configOptionFailure->toString() : null);
}

PresentedError ProfileInvalidConfigFailure::present(const Translations& translations) const {
    // The nested failure wins: when both parts are set, message appears in toString() but not in
    // the presentation.
    if (configOptionFailure) {
        return configOptionFailure->present(translations);
    }
    return PresentedError{translations.errors().profiles().invalidConfig(), message};
}

}  // namespace velqor
