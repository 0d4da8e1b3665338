/*
 * Supplies the fixed message, the text form and the presented form of a cancelled download; an
 * absent message reads "null" in the text form but stays absent in the presented error.
 */
#include "features/profile/model/ProfileCancelByUserFailure.h"

#include "core/localization/Translations.h"

namespace velqor {

QString ProfileCancelByUserFailure::downloadCanceledMessage() {
    return QStringLiteral("HTTP request for getting profile content canceled by user.");
}

QString ProfileCancelByUserFailure::toString() const {
    return QStringLiteral("ProfileFailure.cancelByUser(message: %1)")
        .arg(message.value_or(QStringLiteral("null")));
}

PresentedError ProfileCancelByUserFailure::present(const Translations& translations) const {
    return PresentedError{translations.errors().profiles().canceledByUser(), message};
}

}  // namespace velqor
