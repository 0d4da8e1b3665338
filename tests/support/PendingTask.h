#pragma once

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>
#include <stdexcept>

#include "support/EventLoop.h"
#include "support/RunTask.h"

namespace velqor::testing {

// A task started now and looked at later, while the test drives the event
// loop and the clock in between:
//
//   PendingTask signIn(auth.signInWithApple());
//   ... answer the browser, advance the clock ...
//   ASSERT_TRUE(signIn.wait());
//   auto failure = signIn.failure<AppleAuthException>();
template <class T>
class PendingTask {
  public:
    explicit PendingTask(QCoro::Task<T> task)
        : outcome_(std::make_shared<detail::RunOutcome<T>>()) {
        detail::runToOutcome<T>(std::move(task), outcome_);
    }

    bool done() const { return outcome_->done; }
    // Runs the event loop until the task finished, at most `timeoutMs`.
    bool wait(int timeoutMs = 5000) const {
        return processEventsUntil([this] { return outcome_->done; }, timeoutMs);
    }
    bool failed() const { return outcome_->done && outcome_->error != nullptr; }

    // The value (or nothing for a task without one) once finished; rethrows
    // its exception.
    auto get(int timeoutMs = 5000) const {
        if (!wait(timeoutMs)) {
            throw std::runtime_error("task did not finish in time");
        }
        if (outcome_->error) {
            std::rethrow_exception(outcome_->error);
        }
        if constexpr (!std::is_void_v<T>) {
            return *outcome_->value;
        } else {
            return true;
        }
    }

    // The exception of type E the finished task failed with; none when it
    // did not finish, succeeded or failed otherwise.
    template <class E>
    std::optional<E> failure(int timeoutMs = 5000) const {
        if (!wait(timeoutMs) || !outcome_->error) {
            return std::nullopt;
        }
        try {
            std::rethrow_exception(outcome_->error);
        } catch (const E& error) {
            return error;
        } catch (...) {
        }
        return std::nullopt;
    }

  private:
    std::shared_ptr<detail::RunOutcome<T>> outcome_;
};

}  // namespace velqor::testing
