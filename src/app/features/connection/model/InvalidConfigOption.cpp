/*
 * The text form shows both the message and the nested option failure, while the presentation comes
 * from the nested failure alone.
 */
#include "features/connection/model/InvalidConfigOption.h"

namespace velqor {

QString InvalidConfigOption::toString() const {
    // Both values are filled in by one `arg` call, so a "%2" inside the message stays as it is.
    return QStringLiteral(
               "ConnectionFailure.invalidConfigOption(message: %1, configOptionFailure: %2)")
        .arg(message ? *message : QStringLiteral("null"),
             configOptionFailureToString(configOptionFailure));
}

PresentedFailure InvalidConfigOption::present(const Translations& translations) const {
    return presentConfigOptionFailure(translations, configOptionFailure);
}

}  // namespace velqor
