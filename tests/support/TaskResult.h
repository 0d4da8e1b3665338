#pragma once

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

#include "support/EventLoop.h"

namespace velqor::testing {

// Runs the event loop until `task` has a result, at most `timeoutMs`; gives
// nothing when it had none by then. For tasks that do not throw.
template <typename T>
std::optional<T> taskResult(QCoro::Task<T> task, int timeoutMs = 10000) {
    auto slot = std::make_shared<std::optional<T>>();
    auto continuation = task.then([slot](T value) { *slot = std::move(value); });
    processEventsUntil([&] { return slot->has_value(); }, timeoutMs);
    return *slot;
}

}  // namespace velqor::testing
