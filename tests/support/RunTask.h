#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include "support/EventLoop.h"

namespace velqor::testing {

namespace detail {
template <typename T>
struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;
};

template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
    try {
        outcome->value = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->finished = true;
}

inline QCoro::Task<void> settleVoid(QCoro::Task<void> task,
                                    std::shared_ptr<TaskOutcome<bool>> outcome) {
    try {
        co_await std::move(task);
        outcome->value = true;
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->finished = true;
}
}  // namespace detail

// Runs `task` on the event loop until it completes (at most `timeoutMs`) and
// returns its value; an exception of the task is thrown here.
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 5000) {
    auto outcome = std::make_shared<detail::TaskOutcome<T>>();
    auto settling = detail::settle(std::move(task), outcome);
    if (!processEventsUntil([&outcome] { return outcome->finished; }, timeoutMs)) {
        throw std::runtime_error("task did not finish in time");
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    return std::move(*outcome->value);
}

// For a task without a result: true once it has finished; its exception is
// thrown here, and a task that does not finish in time throws.
inline bool runTask(QCoro::Task<void> task, int timeoutMs = 5000) {
    auto outcome = std::make_shared<detail::TaskOutcome<bool>>();
    auto settling = detail::settleVoid(std::move(task), outcome);
    if (!processEventsUntil([&outcome] { return outcome->finished; }, timeoutMs)) {
        throw std::runtime_error("task did not finish in time");
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    return true;
}

}  // namespace velqor::testing
