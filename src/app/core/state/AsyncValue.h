#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

#include "core/error/AnyError.h"
#include "core/error/AnyErrorException.h"
#include "core/state/DescribeValue.h"

namespace velqor {

// The value of an asynchronous holder: loading, data or error.
//
// Keep-last-data: a loading or error value that follows data keeps that data
// (value() still gives it, hasValue() stays true), so readers see the last
// value while the holder reloads or after it failed. Asynchronous holders
// apply this to every state they take (see withPrevious).
template <class T>
class AsyncValue {
  public:
    enum class Status { loading, data, error };

    static AsyncValue loading() { return AsyncValue(Status::loading, std::nullopt, std::nullopt); }
    static AsyncValue data(T value) {
        return AsyncValue(Status::data, std::move(value), std::nullopt);
    }
    static AsyncValue error(AnyError error) {
        return AsyncValue(Status::error, std::nullopt, std::move(error));
    }

    Status status() const { return status_; }
    bool isLoading() const { return status_ == Status::loading; }
    bool isData() const { return status_ == Status::data; }
    bool hasError() const { return status_ == Status::error; }
    // True with data, and with loading or error that kept earlier data.
    bool hasValue() const { return value_.has_value(); }

    // The data, or the data kept from before a loading or error state. On a
    // temporary (a state just read from a holder) these answer copies, so a
    // reference kept from them cannot outlive the state.
    const std::optional<T>& value() const& { return value_; }
    std::optional<T> value() && { return std::move(value_); }
    // The value; throws the error (or a logic_error while loading) when there is none.
    const T& requireValue() const& {
        checkHasValue();
        return *value_;
    }
    T requireValue() && {
        checkHasValue();
        return std::move(*value_);
    }
    const std::optional<AnyError>& error() const& { return error_; }
    std::optional<AnyError> error() && { return std::move(error_); }

    // This value, keeping `previous`'s data when this is loading or error
    // without data of its own.
    AsyncValue withPrevious(const AsyncValue& previous) const {
        AsyncValue merged = *this;
        if (!merged.isData() && !merged.value_ && previous.value_) {
            merged.value_ = previous.value_;
        }
        return merged;
    }

    // "AsyncData(value: 3)", "AsyncLoading()", "AsyncLoading(value: 3)",
    // "AsyncError(error: timed out)", "AsyncError(error: timed out, value: 3)".
    QString toString() const {
        const QString valueText = value_ ? describeValue(*value_) : QString();
        switch (status_) {
            case Status::data:
                return QStringLiteral("AsyncData(value: %1)").arg(valueText);
            case Status::loading:
                return value_ ? QStringLiteral("AsyncLoading(value: %1)").arg(valueText)
                              : QStringLiteral("AsyncLoading()");
            case Status::error:
                return value_ ? QStringLiteral("AsyncError(error: %1, value: %2)")
                                    .arg(error_->text, valueText)
                              : QStringLiteral("AsyncError(error: %1)").arg(error_->text);
        }
        return {};
    }

    friend bool operator==(const AsyncValue& a,
                           const AsyncValue& b) requires std::equality_comparable<T> {
        return a.status_ == b.status_ && a.value_ == b.value_ && a.error_ == b.error_;
    }

  private:
    void checkHasValue() const {
        if (value_) {
            return;
        }
        if (error_) {
            std::rethrow_exception(AnyErrorException::toExceptionPtr(*error_));
        }
        throw std::logic_error("the value is still loading");
    }

    AsyncValue(Status status, std::optional<T> value, std::optional<AnyError> error)
        : status_(status), value_(std::move(value)), error_(std::move(error)) {}

    Status status_;
    std::optional<T> value_;
    std::optional<AnyError> error_;
};

}  // namespace velqor
