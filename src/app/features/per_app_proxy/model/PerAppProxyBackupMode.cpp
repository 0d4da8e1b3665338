/*
 * Renders a backup's two name lists as one line of text, each in brackets with its names
 * comma-separated, so an empty list prints as [].
 */
#include "features/per_app_proxy/model/PerAppProxyBackupMode.h"

namespace velqor {

namespace {
QString listText(const QStringList& names) {
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}
}  // namespace

QString PerAppProxyBackupMode::toString() const {
    return QStringLiteral("PerAppProxyBackupMode(selected: %1, deselected: %2)")
        .arg(listText(selected), listText(deselected));
}

}  // namespace velqor
