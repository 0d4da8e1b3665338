/*
 * Formats a launch-at-login status as text; toString() combines the flag with the blocker and
 * diagnostic lists, which the notifier also logs on their own.
 */
#include "features/auto_start/model/AutoStartStatus.h"

namespace velqor {

QString AutoStartStatus::blockersText() const {
    QStringList names;
    // A set iterates in enum order without duplicates, so equal blocker sets give equal text.
    for (const auto blocker : blockers) {
        names << enumTypeName<AutoStartBlocker>() + QLatin1Char('.') + enumName(blocker);
    }
    return QLatin1Char('{') + names.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString AutoStartStatus::diagnosticsText() const {
    return QLatin1Char('[') + diagnostics.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString AutoStartStatus::toString() const {
    // The three-argument arg() fills the markers in one pass, so a "%1" inside a diagnostic stays
    // as it is.
    return QStringLiteral("AutoStartStatus(enabled: %1, blockers: %2, diagnostics: %3)")
        .arg(enabled ? QStringLiteral("true") : QStringLiteral("false"), blockersText(),
             diagnosticsText());
}

}  // namespace velqor
