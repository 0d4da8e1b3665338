#pragma once

#include <QString>

#include "core/model/Region.h"

namespace velqor {

// A free subscription the add-profile sheet could offer. No source of them
// exists yet, so every list of them is empty.
struct FreeProfile {
    QString name;
    QString url;
    // The region the subscription is meant for.
    Region region = Region::other;

    friend bool operator==(const FreeProfile&, const FreeProfile&) = default;
};

}  // namespace velqor
