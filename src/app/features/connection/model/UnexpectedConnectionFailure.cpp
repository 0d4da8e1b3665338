/*
 * Wraps an error of any origin, with an optional stack trace that appears in the text form but not
 * in the presentation.
 */
#include "features/connection/model/UnexpectedConnectionFailure.h"

#include "core/localization/Translations.h"

namespace velqor {

// For callers that have only a text: the kind is `other` and there is no stack trace.
UnexpectedConnectionFailure UnexpectedConnectionFailure::ofText(const QString& text) {
    return UnexpectedConnectionFailure{AnyError::of(ErrorKind::other, text), std::nullopt};
}

QString UnexpectedConnectionFailure::toString() const {
    return QStringLiteral("ConnectionFailure.unexpected(error: %1, stackTrace: %2)")
        .arg(error ? error->text : QStringLiteral("null"),
             stackTrace ? *stackTrace : QStringLiteral("null"));
}

PresentedFailure UnexpectedConnectionFailure::present(const Translations& translations) const {
    const QString type = translations.errors().connectivity().unexpected();
    // Without an error the title stands alone.
    if (!error) {
        return PresentedFailure{type, std::nullopt};
    }
    return PresentedFailure{type, error->text};
}

}  // namespace velqor
