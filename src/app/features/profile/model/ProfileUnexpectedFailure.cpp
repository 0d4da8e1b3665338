/*
 * Describes an unexpected failure as text and presents it by its wrapped error, if there is one.
 */
#include "features/profile/model/ProfileUnexpectedFailure.h"

#include "core/localization/Translations.h"
#include "core/model/ErrorPresenter.h"

namespace velqor {

QString ProfileUnexpectedFailure::toString() const {
    return describe(QStringLiteral("ProfileFailure.unexpected"));
}

PresentedError ProfileUnexpectedFailure::present(const Translations& translations) const {
    // The generic message serves only when no error was caught.
    if (error) {
        return ErrorPresenter::errorToPair(translations, *error);
    }
    return PresentedError{translations.errors().profiles().unexpected(), std::nullopt};
}

}  // namespace velqor
