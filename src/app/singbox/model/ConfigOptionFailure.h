#pragma once

#include "core/model/FailureUnion.h"
#include "singbox/model/ConfigOptionUnexpectedFailure.h"
#include "singbox/model/MissingWarpConfigFailure.h"

namespace velqor {

// Failures of the core options: unexpected, or a missing WARP configuration.
using ConfigOptionFailure = FailureUnion<ConfigOptionUnexpectedFailure, MissingWarpConfigFailure>;

}  // namespace velqor
