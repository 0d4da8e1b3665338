#pragma once

#include <QString>

#include "features/profile/model/ProfilesSort.h"
#include "features/profile/model/SortMode.h"

namespace velqor {

// The order of the profile list: a sort key and its direction.
struct ProfilesSortOrder {
    ProfilesSort by = ProfilesSort::lastUpdate;
    SortMode mode = SortMode::descending;

    QString toString() const {
        return QStringLiteral("(by: %1, mode: %2)").arg(enumName(by), enumName(mode));
    }

    friend bool operator==(const ProfilesSortOrder&, const ProfilesSortOrder&) = default;
};

}  // namespace velqor
