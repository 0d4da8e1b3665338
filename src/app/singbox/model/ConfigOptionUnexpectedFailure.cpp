/*
 * Gives an unexpected option failure its log text through the inherited describe(), and a
 * translated presentation that leaves the error's own text out.
 */
#include "singbox/model/ConfigOptionUnexpectedFailure.h"

#include "core/localization/Translations.h"

namespace velqor {

QString ConfigOptionUnexpectedFailure::toString() const {
    return describe(QStringLiteral("ConfigOptionFailure.unexpected"));
}

PresentedError ConfigOptionUnexpectedFailure::present(const Translations& translations) const {
    return PresentedError{translations.errors().unexpected(), std::nullopt};
}

}  // namespace velqor
