#pragma once

#include "core/db/tables/ProfileEntriesCompanion.h"
#include "features/profile/model/ProfileEntity.h"

namespace velqor {

// A profile as the values of a profile_entries insert or update.
class ProfileEntityMapper {
  public:
    // Every column of the variant present: id, type, active, name,
    // last_update, the headers' JSON text, the override texts (NULL when
    // absent); for a remote profile also url, update_interval and the six
    // subscription columns (NULL when absent). A local profile leaves those
    // out, so they take their defaults.
    static ProfileEntriesCompanion toInsertEntry(const ProfileEntity& profile);
    // The columns a change may write: name, last_update, the headers and the
    // two overrides; for a remote profile also update_interval and the six
    // subscription columns, written as NULL when there are no options or no
    // subscription record. Never id, type, active or url.
    static ProfileEntriesCompanion toUpdateEntry(const ProfileEntity& profile);
};

}  // namespace velqor
