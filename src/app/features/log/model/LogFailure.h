#pragma once

#include "core/model/FailureUnion.h"
#include "features/log/model/LogUnexpectedFailure.h"

namespace velqor {

// Failures of the log features: a closed union with one variant, unexpected.
using LogFailure = FailureUnion<LogUnexpectedFailure>;

}  // namespace velqor
