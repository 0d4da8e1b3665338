#pragma once

#include "core/db/tables/ProfileEntry.h"
#include "features/profile/model/ProfileEntity.h"

namespace velqor {

// A profile_entries row as the profile model: the subscription record is
// read only when upload, download, total and expiry are all present.
class ProfileEntryMapper {
  public:
    static ProfileEntity toEntity(const ProfileEntry& entry) {
        ProfileEntity entity{entry.id, entry.name, entry.profileOverride, entry.type, std::nullopt};
        if (entry.type == ProfileType::remote && entry.upload && entry.download && entry.total &&
            entry.expire) {
            entity.subInfo =
                SubscriptionInfo{*entry.upload, *entry.download, *entry.total, *entry.expire};
        }
        return entity;
    }
};

}  // namespace velqor
