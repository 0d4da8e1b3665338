#pragma once

#include "core/model/FailureUnion.h"
#include "features/proxy/model/ProxyUnexpectedFailure.h"
#include "features/proxy/model/ServiceNotRunning.h"

namespace velqor {

// Failures of the proxy groups and the active proxy.
using ProxyFailure = FailureUnion<ProxyUnexpectedFailure, ServiceNotRunning>;

}  // namespace velqor
