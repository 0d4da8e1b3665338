#pragma once

#include <QString>

namespace velqor {

// The outcome of one subscription refreshed by the periodic refresh: the
// profile's name as it was before the refresh, and whether it worked.
struct ProfileUpdateOutcome {
    QString name;
    bool success = false;

    bool operator==(const ProfileUpdateOutcome&) const = default;
};

}  // namespace velqor
