#pragma once

#include <QString>
#include <optional>

namespace velqor {

// Which per-application list: proxy only these (include) or all but these
// (exclude). The database keeps it by name.
enum class AppProxyMode { include, exclude };

// "include" or "exclude".
QString appProxyModeName(AppProxyMode mode);
// The element with that name, or nothing.
std::optional<AppProxyMode> appProxyModeFromName(const QString& name);

}  // namespace velqor
