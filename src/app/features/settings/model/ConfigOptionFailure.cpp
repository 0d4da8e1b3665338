/*
 * Gives the failure union its message for the user and its diagnostic text, each picked by the
 * variant it holds.
 */
#include "features/settings/model/ConfigOptionFailure.h"

#include "core/localization/Translations.h"

namespace velqor {

ConfigOptionFailure::Presentation ConfigOptionFailure::present(
    const Translations& translations) const {
    if (isExpected()) {
        return {translations.pages().settings().warp().missingConfig(), std::nullopt};
    }
    return {translations.errors().unexpected(), std::nullopt};
}

QString ConfigOptionFailure::toString() const {
    // The pointer is null when the other variant is held, so reaching the last return means the
    // missing WARP configuration.
    if (const auto* unexpected = std::get_if<ConfigOptionUnexpectedFailure>(&value_)) {
        return QStringLiteral("ConfigOptionFailure.unexpected(error: %1, stackTrace: %2)")
            .arg(unexpected->error ? unexpected->error->text : QStringLiteral("null"),
                 unexpected->stackTrace ? *unexpected->stackTrace : QStringLiteral("null"));
    }
    return QStringLiteral("ConfigOptionFailure.missingWarp()");
}

}  // namespace velqor
