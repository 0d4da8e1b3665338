#pragma once

#include <QString>
#include <variant>

#include "core/error/AnyError.h"

namespace velqor {

// The state of one user-triggered asynchronous action: idle, in progress,
// failed (with the error and its stack trace) or succeeded. A closed union,
// immutable and compared by value.
class AsyncMutation {
  public:
    struct Idle {
        friend bool operator==(const Idle&, const Idle&) = default;
    };
    struct InProgress {
        friend bool operator==(const InProgress&, const InProgress&) = default;
    };
    struct Fail {
        AnyError error;
        QString stackTrace;
        friend bool operator==(const Fail&, const Fail&) = default;
    };
    struct Success {
        friend bool operator==(const Success&, const Success&) = default;
    };
    using Value = std::variant<Idle, InProgress, Fail, Success>;

    static AsyncMutation idle() { return AsyncMutation(Idle{}); }
    static AsyncMutation inProgress() { return AsyncMutation(InProgress{}); }
    static AsyncMutation fail(AnyError error, QString stackTrace) {
        return AsyncMutation(Fail{std::move(error), std::move(stackTrace)});
    }
    static AsyncMutation success() { return AsyncMutation(Success{}); }

    const Value& value() const { return value_; }
    bool isIdle() const { return std::holds_alternative<Idle>(value_); }
    bool isInProgress() const { return std::holds_alternative<InProgress>(value_); }
    bool isSuccess() const { return std::holds_alternative<Success>(value_); }
    // The failure, or null when the state is no failure.
    const Fail* failure() const { return std::get_if<Fail>(&value_); }

    // "idle", "inProgress", "fail" or "success".
    QString name() const;
    // "AsyncMutation.idle()", "AsyncMutation.inProgress()",
    // "AsyncMutation.fail(error: <error>, stackTrace: <stackTrace>)",
    // "AsyncMutation.success()".
    QString toString() const;

    friend bool operator==(const AsyncMutation&, const AsyncMutation&) = default;

  private:
    explicit AsyncMutation(Value value) : value_(std::move(value)) {}

    Value value_;
};

}  // namespace velqor
