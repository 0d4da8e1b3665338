/*
 * Compares two successive states and builds a notice only for a direct step from connected to
 * disconnected with a failure.
 */
#include "features/connection/model/ConnectionLoss.h"

#include <QRegularExpression>

#include "singbox/model/ConnectionFailure.h"

namespace velqor {

std::optional<QString> ConnectionLoss::of(
    const std::optional<AsyncValue<ConnectionStatus>>& previous,
    const AsyncValue<ConnectionStatus>& next, const Translations& translations) {
    // The order matters: `isData` is tested before each `value()` is dereferenced, and a missing
    // previous state yields no notice.
    if (!previous || !previous->isData() || !previous->value()->is<ConnectionStatus::Connected>() ||
        !next.isData() || !next.value()->is<ConnectionStatus::Disconnected>() ||
        !next.value()->connectionFailure()) {
        return std::nullopt;
    }
    const auto presented =
        presentConnectionFailure(translations, *next.value()->connectionFailure());
    QString reason = presented.message.value_or(presented.type);
    // The core's alert names its kind first ("startService - v2ray exited
    // (signal Killed)"): the user reads what happened.
    static const QRegularExpression kAlertName(QStringLiteral("^[a-zA-Z]+ - "));
    // "startService - v2ray exited" becomes "v2ray exited". If only the prefix was there, the
    // failure's type fills the gap.
    reason.remove(kAlertName);
    if (reason.isEmpty()) {
        reason = presented.type;
    }
    return QString::fromLatin1(title) + QStringLiteral(": ") + reason;
}

}  // namespace velqor
