/*
 * Lets a synchronous test wait for a coroutine: a small runner coroutine awaits the task while the
 * caller pumps the event loop, and the result or exception crosses over in a shared outcome.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include "support/EventLoop.h"

namespace velqor::testing::preferences {

// Runs the event loop until `task` completes (at most `timeoutMs`) and gives
// its value, rethrowing what it threw.
template <typename T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 5000) {
    struct Outcome {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    // Takes its inputs as parameters, not captures, so they live in the coroutine frame and do not
    // depend on this call's locals.
    auto runner = [](QCoro::Task<T> inner, std::shared_ptr<Outcome> out) -> QCoro::Task<void> {
        try {
            out->value.emplace(co_await std::move(inner));
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    };
    auto running = runner(std::move(task), outcome);
    if (!processEventsUntil([&] { return outcome->done; }, timeoutMs)) {
        throw std::runtime_error("task did not complete in time");
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    return std::move(*outcome->value);
}

inline void awaitTask(QCoro::Task<void> task, int timeoutMs = 5000) {
    // std::optional cannot hold void, so a bool stands for completion.
    auto wrapped = [](QCoro::Task<void> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    awaitTask(wrapped(std::move(task)), timeoutMs);
}

}  // namespace velqor::testing::preferences
