#pragma once

#include <QString>

#include "features/per_app_proxy/model/PerAppProxyBackupMode.h"

namespace velqor {

// The user marks of both per-application lists, as a backup holds them.
struct PerAppProxyBackup {
    PerAppProxyBackupMode include;
    PerAppProxyBackupMode exclude;

    // "PerAppProxyBackup(include: PerAppProxyBackupMode(...), exclude: ...)"
    QString toString() const;

    friend bool operator==(const PerAppProxyBackup&, const PerAppProxyBackup&) = default;
};

}  // namespace velqor
