/*
 * Text form and translated presentation of a missing notification permission, the failure
 * CoreStatus::getCoreAlert returns for requestNotificationPermission; an absent message shows as
 * "null" in the text only.
 */
#include "singbox/model/MissingNotificationPermission.h"

#include "core/localization/Translations.h"

namespace velqor {

QString MissingNotificationPermission::toString() const {
    return QStringLiteral("ConnectionFailure.missingNotificationPermission(message: %1)")
        .arg(message ? *message : QStringLiteral("null"));
}

PresentedError MissingNotificationPermission::present(const Translations& translations) const {
    return PresentedError{translations.errors().connectivity().missingNotificationPermission(),
                          message};
}

}  // namespace velqor
