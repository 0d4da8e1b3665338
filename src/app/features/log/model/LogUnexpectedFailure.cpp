/*
 * Gives an unexpected log failure its translated title and its text form, leaving the error and
 * stack trace to the inherited describe().
 */
#include "features/log/model/LogUnexpectedFailure.h"

#include "core/localization/Translations.h"

namespace velqor {

PresentedError LogUnexpectedFailure::present(const Translations& translations) const {
    return {translations.errors().unexpected(), std::nullopt};
}

QString LogUnexpectedFailure::toString() const {
    return describe(QStringLiteral("LogFailure.unexpected"));
}

}  // namespace velqor
