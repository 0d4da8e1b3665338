#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

#include "support/EventLoop.h"

namespace velqor::testing {

namespace detail {
template <class T>
struct RunOutcome {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    bool done = false;
    std::optional<Stored> value;
    std::exception_ptr error;
};

template <class T, class Awaitable>
QCoro::Task<void> runToOutcome(Awaitable awaitable, std::shared_ptr<RunOutcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await awaitable;
            outcome->value.emplace();
        } else {
            outcome->value.emplace(co_await awaitable);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}
}  // namespace detail

// Runs the event loop until `awaitable` (a QCoro::Task or anything else that
// can be co_awaited, such as a SharedTask) finishes, then returns its value or
// rethrows its exception (QCoro::waitFor would hang on one). Throws
// std::runtime_error when it has not finished within `timeoutMs`. A task
// without a result gives true.
template <class Awaitable>
auto runTask(Awaitable awaitable, int timeoutMs = 5000) {
    using T = QCoro::detail::awaitable_return_type_t<Awaitable>;
    auto outcome = std::make_shared<detail::RunOutcome<T>>();
    detail::runToOutcome<T>(std::move(awaitable), outcome);
    if (!processEventsUntil([&] { return outcome->done; }, timeoutMs)) {
        throw std::runtime_error("task did not finish within " + std::to_string(timeoutMs) + "ms");
    }
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->value);
    } else {
        return true;  // a task without a result: it finished
    }
}

}  // namespace velqor::testing
