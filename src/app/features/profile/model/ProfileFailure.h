#pragma once

#include "core/model/FailureUnion.h"
#include "features/profile/model/ProfileCancelByUserFailure.h"
#include "features/profile/model/ProfileInvalidConfigFailure.h"
#include "features/profile/model/ProfileNotFoundFailure.h"
#include "features/profile/model/ProfileUnexpectedFailure.h"

namespace velqor {

// Failures of the profiles subsystem: unexpected, not found, an invalid
// configuration, or a download the user cancelled.
using ProfileFailure = FailureUnion<ProfileUnexpectedFailure, ProfileNotFoundFailure,
                                    ProfileInvalidConfigFailure, ProfileCancelByUserFailure>;

}  // namespace velqor
