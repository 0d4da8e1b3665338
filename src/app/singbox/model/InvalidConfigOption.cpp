/*
 * Text form and presentation of a failed options build; the presentation comes wholly from the
 * nested option failure, so the message appears only in the text.
 */
#include "singbox/model/InvalidConfigOption.h"

namespace velqor {

QString InvalidConfigOption::toString() const {
    return QStringLiteral(
               "ConnectionFailure.invalidConfigOption(message: %1, configOptionFailure: %2)")
        .arg(message ? *message : QStringLiteral("null"), configOptionFailure.toString());
}

PresentedError InvalidConfigOption::present(const Translations& translations) const {
    return configOptionFailure.present(translations);
}

}  // namespace velqor
