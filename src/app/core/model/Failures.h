#pragma once

#include <exception>
#include <optional>

#include "core/error/AnyError.h"
#include "core/model/Failure.h"
#include "core/model/FailureException.h"
#include "core/model/TypedFailureException.h"

namespace velqor {

// Moves failures in and out of AnyError, the form every error takes in holder
// states, streams and logs. A failure kept as an AnyError has kind failure,
// its text form, its expected flags and, as origin, the failure itself (a
// TypedFailureException<F>), so that presentation and error reporting still
// see the failure behind it.
class Failures {
  public:
    template <Failure F>
    static AnyError toAnyError(const F& failure) {
        return AnyError::fromException(std::make_exception_ptr(TypedFailureException<F>(failure)));
    }

    // Throws the failure where only throwing will do (a task whose error a
    // MutationTracker or an asynchronous holder reports).
    template <Failure F>
    [[noreturn]] static void throwFailure(const F& failure) {
        throw TypedFailureException<F>(failure);
    }

    // The failure of type F behind `error`, exactly that type (a family is
    // found as the family, not as one of its variants).
    template <Failure F>
    static std::optional<F> fromAnyError(const AnyError& error) {
        if (!error.origin) {
            return std::nullopt;
        }
        try {
            std::rethrow_exception(error.origin);
        } catch (const TypedFailureException<F>& thrown) {
            return thrown.failure();
        } catch (...) {
        }
        return std::nullopt;
    }

    // The failure behind `error`, of any family, or null. The pointer lives as
    // long as `error`'s origin.
    static const FailureException* asFailure(const AnyError& error);
};

}  // namespace velqor
