#pragma once

#include <optional>

#include "core/state/AsyncValue.h"
#include "features/connection/model/ConnectionStatus.h"

namespace velqor {

// The logs page's view of the connection (logsCoreRunningProvider): none
// while the connection has no status yet, false once it is disconnected or
// failed, true otherwise.
std::optional<bool> logsCoreRunningOf(const AsyncValue<ConnectionStatus>& connection);

}  // namespace velqor
