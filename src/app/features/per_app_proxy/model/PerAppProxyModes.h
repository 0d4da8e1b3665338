#pragma once

#include <QString>
#include <optional>

#include "core/model/AppProxyMode.h"
#include "features/per_app_proxy/model/PerAppProxyMode.h"

namespace velqor {

class Translations;

// The list that belongs to a per-app proxy choice: none for off.
std::optional<AppProxyMode> listModeOf(PerAppProxyMode mode);

// The title of a list: "Proxy" for include, "Bypass" for exclude.
QString presentAppProxyMode(AppProxyMode mode, const Translations& t);

// The message of a choice: "Proxy all apps", "Proxy only selected apps",
// "Do not proxy selected apps".
QString presentPerAppProxyMode(PerAppProxyMode mode, const Translations& t);

}  // namespace velqor
