#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <memory>
#include <optional>

#include "support/EventLoop.h"

namespace velqor::testing {

namespace detail {

template <typename T>
struct TaskOutcome {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
    try {
        auto value = co_await std::move(task);
        outcome->value.emplace(std::move(value));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

inline QCoro::Task<> collectVoid(QCoro::Task<> task, std::shared_ptr<TaskOutcome<bool>> outcome) {
    try {
        co_await std::move(task);
        outcome->value = true;
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

}  // namespace detail

// Runs the event loop until `task` ends, at most `timeoutMs`, and gives its
// result; nothing when it did not end in time. What the task threw is thrown
// again here.
template <typename T>
std::optional<T> runTask(QCoro::Task<T> task, int timeoutMs = 5000) {
    auto outcome = std::make_shared<detail::TaskOutcome<T>>();
    auto collector = detail::collect<T>(std::move(task), outcome);
    processEventsUntil([&outcome] { return outcome->done; }, timeoutMs);
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    return outcome->value;
}

// For a task without a result: true when it ended in time.
inline bool runTask(QCoro::Task<> task, int timeoutMs = 5000) {
    auto outcome = std::make_shared<detail::TaskOutcome<bool>>();
    auto collector = detail::collectVoid(std::move(task), outcome);
    processEventsUntil([&outcome] { return outcome->done; }, timeoutMs);
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    return outcome->value.value_or(false);
}

}  // namespace velqor::testing
