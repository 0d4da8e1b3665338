/*
 * Renders the failure in two ways: a fixed-format text where an absent message becomes "null", and
 * a translated title whose detail then stays absent.
 */
#include "singbox/model/MissingVpnPermission.h"

#include "core/localization/Translations.h"

namespace velqor {

QString MissingVpnPermission::toString() const {
    return QStringLiteral("ConnectionFailure.missingVpnPermission(message: %1)")
        .arg(message ? *message : QStringLiteral("null"));
}

PresentedError MissingVpnPermission::present(const Translations& translations) const {
    return PresentedError{translations.errors().connectivity().missingVpnPermission(), message};
}

}  // namespace velqor
