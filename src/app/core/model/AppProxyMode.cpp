/*
 * Converts the per-application proxy mode to its name and back. Both directions must spell the
 * names alike, or stored values no longer read back.
 */
#include "core/model/AppProxyMode.h"

namespace velqor {

QString appProxyModeName(AppProxyMode mode) {
    return mode == AppProxyMode::include ? QStringLiteral("include") : QStringLiteral("exclude");
}

std::optional<AppProxyMode> appProxyModeFromName(const QString& name) {
    if (name == QLatin1String("include")) {
        return AppProxyMode::include;
    }
    if (name == QLatin1String("exclude")) {
        return AppProxyMode::exclude;
    }
    return std::nullopt;
}

}  // namespace velqor
