/*
 * Supplies the fixed text and the localized message of a failure that holds no data, hence the
 * presentation without detail.
 */
#include "features/profile/model/ProfileNotFoundFailure.h"

#include "core/localization/Translations.h"

namespace velqor {

QString ProfileNotFoundFailure::toString() const {
    return QStringLiteral("ProfileFailure.notFound()");
}

PresentedError ProfileNotFoundFailure::present(const Translations& translations) const {
    return PresentedError{translations.errors().profiles().notFound(), std::nullopt};
}

}  // namespace velqor
