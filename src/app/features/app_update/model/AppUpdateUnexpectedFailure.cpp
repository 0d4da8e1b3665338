/*
 * Gives the failure two texts: a translated one for the user without the cause, and a diagnostic
 * one built by the inherited describe.
 */
#include "features/app_update/model/AppUpdateUnexpectedFailure.h"

#include "core/localization/Translations.h"

namespace velqor {

PresentedError AppUpdateUnexpectedFailure::present(const Translations& translations) const {
    return {translations.errors().unexpected(), std::nullopt};
}

QString AppUpdateUnexpectedFailure::toString() const {
    return describe(QStringLiteral("AppUpdateFailure.unexpected"));
}

}  // namespace velqor
