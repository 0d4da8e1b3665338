#pragma once

#include <QString>
#include <QStringList>

namespace velqor {

// The user marks of one per-application list in a backup: the package names
// ticked and those unticked against the automatic selection.
struct PerAppProxyBackupMode {
    QStringList selected;
    QStringList deselected;

    // "PerAppProxyBackupMode(selected: [a, b], deselected: [])"
    QString toString() const;

    friend bool operator==(const PerAppProxyBackupMode&, const PerAppProxyBackupMode&) = default;
};

}  // namespace velqor
