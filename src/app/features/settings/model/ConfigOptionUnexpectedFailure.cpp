/*
 * Supplies the diagnostic text, with the error and stack trace if present, and a general
 * translated message that leaves both out.
 */
#include "features/settings/model/ConfigOptionUnexpectedFailure.h"

#include "core/localization/Translations.h"

namespace velqor {

QString ConfigOptionUnexpectedFailure::toString() const {
    // Both values are filled in by one call, so a "%2" inside the error text is not taken for a
    // placeholder.
    return QStringLiteral("ConfigOptionFailure.unexpected(error: %1, stackTrace: %2)")
        .arg(error ? error->text : QStringLiteral("null"),
             stackTrace ? *stackTrace : QStringLiteral("null"));
}

PresentedFailure ConfigOptionUnexpectedFailure::present(const Translations& translations) const {
    return PresentedFailure{translations.errors().unexpected(), std::nullopt};
}

}  // namespace velqor
