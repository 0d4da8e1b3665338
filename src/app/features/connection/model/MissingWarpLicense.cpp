/*
 * This failure carries no data, so its text form is constant and its presentation takes both title
 * and message from the translations.
 */
#include "features/connection/model/MissingWarpLicense.h"

#include "core/localization/Translations.h"

namespace velqor {

QString MissingWarpLicense::toString() const {
    return QStringLiteral("ConnectionFailure.missiingWarpLicense()");
}

PresentedFailure MissingWarpLicense::present(const Translations& translations) const {
    return PresentedFailure{translations.errors().warp().missingLicense(),
                            translations.errors().warp().missingLicenseMsg()};
}

}  // namespace velqor
