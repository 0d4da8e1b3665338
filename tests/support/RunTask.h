#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <stdexcept>

#include "support/EventLoop.h"

namespace velqor::testing {

// Runs a task on the event loop until it finishes and returns its result;
// rethrows what the task threw. (QCoro::waitFor would hang on a throwing task.)
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 5000) {
    struct State {
        std::optional<T> result;
        std::exception_ptr error;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    auto runner = [](QCoro::Task<T> inner, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            s->result.emplace(co_await std::move(inner));
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
    };
    auto running = runner(std::move(task), state);
    processEventsUntil([&] { return state->done; }, timeoutMs);
    if (!state->done) {
        throw std::runtime_error("task did not finish in time");
    }
    if (state->error) {
        std::rethrow_exception(state->error);
    }
    return std::move(*state->result);
}

}  // namespace velqor::testing
