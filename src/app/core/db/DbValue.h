#pragma once

#include <concepts>
#include <optional>
#include <utility>

namespace velqor {

// One slot of a companion: either absent (the column is not written) or
// present with a value. For a nullable column T is itself an optional, so a
// present std::nullopt writes NULL.
template <typename T>
class DbValue {
  public:
    // Absent.
    DbValue() = default;
    // Present with the given value.
    template <typename U>
    requires(std::constructible_from<T, U&&> && !std::same_as<std::remove_cvref_t<U>, DbValue>)
        DbValue(U&& value)
        : value_(std::in_place, std::forward<U>(value)) {}

    static DbValue absent() { return DbValue(); }

    bool present() const { return value_.has_value(); }
    // The present value; only valid when present().
    const T& value() const { return *value_; }

    friend bool operator==(const DbValue&, const DbValue&) = default;

  private:
    std::optional<T> value_;
};

}  // namespace velqor
