/*
 * Reduces the connection's state to running, not running or unknown; the error check comes first,
 * so a failed connection is never unknown.
 */
#include "features/log/notifier/LogsCoreRunning.h"

namespace velqor {

std::optional<bool> logsCoreRunningOf(const AsyncValue<ConnectionStatus>& connection) {
    if (connection.hasError()) {
        return false;
    }
    if (!connection.isData() || !connection.value()) {
        return std::nullopt;
    }
    return !connection.value()->is<ConnectionStatus::Disconnected>();
}

}  // namespace velqor
