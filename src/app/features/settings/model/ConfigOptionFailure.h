#pragma once

#include "core/model/FailureUnion.h"
#include "features/settings/model/ConfigOptionUnexpectedFailure.h"
#include "features/settings/model/MissingWarpConfigFailure.h"

namespace velqor {

// Failures of the core options: unexpected, or a missing WARP configuration.
using ConfigOptionFailure = FailureUnion<ConfigOptionUnexpectedFailure, MissingWarpConfigFailure>;

}  // namespace velqor
