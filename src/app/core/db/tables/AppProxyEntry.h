#pragma once

#include <QString>

#include "core/model/AppProxyMode.h"

namespace velqor {

struct AppProxyEntriesCompanion;

// One row of app_proxy_entries.
struct AppProxyEntry {
    AppProxyMode mode = AppProxyMode::include;
    QString pkgName;
    qint64 flags = 0;

    // A copy with other flags.
    AppProxyEntry copyWith(qint64 newFlags) const;
    // A companion with all three columns present.
    AppProxyEntriesCompanion toCompanion() const;
    // "AppProxyEntry(mode: AppProxyMode.include, pkgName: ..., flags: 1)"
    QString toString() const;

    friend bool operator==(const AppProxyEntry&, const AppProxyEntry&) = default;
};

size_t qHash(const AppProxyEntry& entry, size_t seed = 0);

}  // namespace velqor
