/*
 * Writes a log failure as one line of text. std::get can ask for the unexpected variant outright
 * because the union has no other, so a second variant would need a branch here.
 */
#include "features/log/model/LogFailure.h"

namespace velqor {

QString logFailureToString(const LogFailure& failure) {
    const auto& unexpected = std::get<LogUnexpectedFailure>(failure);
    const auto orNull = [](const std::optional<QString>& text) {
        return text ? *text : QStringLiteral("null");
    };
    return QStringLiteral("LogFailure.unexpected(error: %1, stackTrace: %2)")
        .arg(orNull(unexpected.error ? std::optional(unexpected.error->text) : std::nullopt),
             orNull(unexpected.stackTrace));
}

}  // namespace velqor
