#pragma once

#include "core/model/FailureUnion.h"
#include "features/app_update/model/AppUpdateUnexpectedFailure.h"

namespace velqor {

// Failures of the release check: a closed union with one variant, unexpected.
using AppUpdateFailure = FailureUnion<AppUpdateUnexpectedFailure>;

}  // namespace velqor
