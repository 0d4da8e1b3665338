#pragma once

#include <QString>
#include <QStringList>
#include <set>

#include "features/auto_start/model/AutoStartBlocker.h"

namespace velqor {

// Whether the application is opened at login, with what keeps a change from
// taking effect (never anything on Linux).
struct AutoStartStatus {
    bool enabled = false;
    std::set<AutoStartBlocker> blockers;
    QStringList diagnostics;

    static AutoStartStatus disabled() { return {}; }

    // "{AutoStartBlocker.msixStartupTask}", "{}" when none.
    QString blockersText() const;
    // "[first, second]", "[]" when none.
    QString diagnosticsText() const;
    // "AutoStartStatus(enabled: true, blockers: {}, diagnostics: [])".
    QString toString() const;

    friend bool operator==(const AutoStartStatus&, const AutoStartStatus&) = default;
};

}  // namespace velqor
