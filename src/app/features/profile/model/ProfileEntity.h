#pragma once

#include <QString>
#include <optional>

#include "features/profile/model/ProfileType.h"
#include "features/profile/model/SubscriptionInfo.h"

namespace velqor {

// A profile as the connection and the home screen use it: its identifier (a
// version-4 UUID, also the name of its configuration file), its override of
// the options document, its kind and, for a subscription, its traffic and
// expiry. The profile store fills in the rest of the profile.
struct ProfileEntity {
    QString id;
    QString name;
    // The profile's override of the options document, as the profile keeps it.
    std::optional<QString> profileOverride;
    ProfileType type = ProfileType::local;
    // A subscription profile's traffic and expiry; none for a local profile.
    std::optional<SubscriptionInfo> subInfo;

    friend bool operator==(const ProfileEntity&, const ProfileEntity&) = default;
};

}  // namespace velqor
