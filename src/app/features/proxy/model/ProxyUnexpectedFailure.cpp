/*
 * Gives the unexpected failure its two texts: a translated one for the user that leaves the cause
 * out, and a descriptive one that includes it.
 */
#include "features/proxy/model/ProxyUnexpectedFailure.h"

#include "core/localization/Translations.h"

namespace velqor {

PresentedError ProxyUnexpectedFailure::present(const Translations& translations) const {
    return {translations.errors().unexpected(), std::nullopt};
}

QString ProxyUnexpectedFailure::toString() const {
    return describe(QStringLiteral("ProxyFailure.unexpected"));
}

}  // namespace velqor
