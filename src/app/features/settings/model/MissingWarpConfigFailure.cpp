/*
 * Supplies the texts for a WARP configuration that could not be obtained; having no fields, the
 * failure varies only with the translations.
 */
#include "features/settings/model/MissingWarpConfigFailure.h"

#include "core/localization/Translations.h"

namespace velqor {

QString MissingWarpConfigFailure::toString() const {
    return QStringLiteral("ConfigOptionFailure.missingWarp()");
}

PresentedFailure MissingWarpConfigFailure::present(const Translations& translations) const {
    return PresentedFailure{translations.pages().settings().warp().missingConfig(), std::nullopt};
}

}  // namespace velqor
