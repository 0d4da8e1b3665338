/*
 * Holds no data: the text is a fixed literal, while the title and the detail of the presented
 * error both come from the translations.
 */
#include "singbox/model/MissingWarpLicense.h"

#include "core/localization/Translations.h"

namespace velqor {

QString MissingWarpLicense::toString() const {
    return QStringLiteral("ConnectionFailure.missiingWarpLicense()");
}

PresentedError MissingWarpLicense::present(const Translations& translations) const {
    return PresentedError{translations.errors().warp().missingLicense(),
                          translations.errors().warp().missingLicenseMsg()};
}

}  // namespace velqor
