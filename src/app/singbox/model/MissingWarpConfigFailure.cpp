/*
 * Carries no data, so the text is constant, and the presented error has only a translated title
 * with an explicitly absent detail.
 */
#include "singbox/model/MissingWarpConfigFailure.h"

#include "core/localization/Translations.h"

namespace velqor {

QString MissingWarpConfigFailure::toString() const {
    return QStringLiteral("ConfigOptionFailure.missingWarp()");
}

PresentedError MissingWarpConfigFailure::present(const Translations& translations) const {
    return PresentedError{translations.pages().settings().warp().missingConfig(), std::nullopt};
}

}  // namespace velqor
