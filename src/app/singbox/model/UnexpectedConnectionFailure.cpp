/*
 * Builds and presents the connection failure that has no more specific kind, wrapping a plain text
 * as a caught error of kind `other`.
 */
#include "singbox/model/UnexpectedConnectionFailure.h"

#include "core/localization/Translations.h"

namespace velqor {

UnexpectedConnectionFailure UnexpectedConnectionFailure::ofText(const QString& text) {
    return UnexpectedConnectionFailure{
        UnexpectedFailure::caught(AnyError::of(ErrorKind::other, text))};
}

QString UnexpectedConnectionFailure::toString() const {
    return describe(QStringLiteral("ConnectionFailure.unexpected"));
}

PresentedError UnexpectedConnectionFailure::present(const Translations& translations) const {
    const QString type = translations.errors().connectivity().unexpected();
    // Without an error the title stands alone; the detail stays absent rather than becoming an
    // empty text.
    if (!error) {
        return PresentedError{type, std::nullopt};
    }
    return PresentedError{type, error->text};
}

}  // namespace velqor
