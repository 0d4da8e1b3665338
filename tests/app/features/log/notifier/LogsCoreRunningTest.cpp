/*
 * Checks, one row per connection state, how logsCoreRunningOf reduces the connection's status to a
 * running flag that may be unknown.
 */
#include <gtest/gtest.h>

#include "features/log/notifier/LogsCoreRunning.h"

namespace velqor {
namespace {

TEST(LogsCoreRunningTest, FollowsTheConnection) {
    using Value = AsyncValue<ConnectionStatus>;
    // Loading gives no answer, since nothing is known yet, while an error counts as not running.
    // Connecting and disconnecting both count as running.
    const struct {
        const char* name;
        Value connection;
        std::optional<bool> running;
    } cases[] = {
        {"no status yet", Value::loading(), std::nullopt},
        {"disconnected", Value::data(ConnectionStatus::disconnected()), false},
        {"failed", Value::data(ConnectionStatus::disconnected(MissingWarpLicense{})), false},
        {"a connect failed", Value::error(AnyError{}), false},
        {"connecting", Value::data(ConnectionStatus::connecting()), true},
        {"connected", Value::data(ConnectionStatus::connected()), true},
        {"disconnecting", Value::data(ConnectionStatus::disconnecting()), true},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(logsCoreRunningOf(row.connection), row.running) << row.name;
    }
}

}  // namespace
}  // namespace velqor
