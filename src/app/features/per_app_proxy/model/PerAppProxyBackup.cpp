/*
 * Joins both modes' texts in one substitution pass, so a %2 inside the first is left alone.
 */
#include "features/per_app_proxy/model/PerAppProxyBackup.h"

namespace velqor {

QString PerAppProxyBackup::toString() const {
    return QStringLiteral("PerAppProxyBackup(include: %1, exclude: %2)")
        .arg(include.toString(), exclude.toString());
}

}  // namespace velqor
