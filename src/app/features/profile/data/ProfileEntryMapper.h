#pragma once

#include <tl/expected.hpp>

#include "core/db/tables/ProfileEntry.h"
#include "core/error/AnyError.h"
#include "features/profile/model/ProfileEntity.h"

namespace velqor {

// A profile_entries row as the profile model.
class ProfileEntryMapper {
  public:
    // A local row keeps no link, options or subscription record even when
    // its columns hold some; a remote row gets its options when
    // update_interval is set and its subscription record when upload,
    // download, total and expire are all set. Fails for a remote row without
    // link, and for header or override text that is not a JSON object (or is
    // nested too deeply) or holds a value of the wrong type; callers report
    // that as an unexpected failure. The error text never quotes the row.
    static tl::expected<ProfileEntity, AnyError> toEntity(const ProfileEntry& entry);
};

}  // namespace velqor
