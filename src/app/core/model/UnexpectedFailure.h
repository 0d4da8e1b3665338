#pragma once

#include <QString>
#include <optional>

#include "core/error/AnyError.h"

namespace velqor {

// Base of the unexpected variant of every failure family: the caught error
// that caused the failure and its stack trace, each optional. Variants derive
// from it and stay aggregates:
//
//   struct ProxyUnexpectedFailure : UnexpectedFailure { ... };
//   ProxyUnexpectedFailure{UnexpectedFailure::caught(error, stackTrace)}
//
// Two are equal when their errors and their stack traces are equal.
struct UnexpectedFailure {
    std::optional<AnyError> error;
    std::optional<QString> stackTrace;

    // The failure of a caught error; an empty stack trace counts as none.
    static UnexpectedFailure caught(AnyError error, const QString& stackTrace = {});

    // "<name>(error: <error text>, stackTrace: <stack trace>)", each part
    // "null" when absent; `name` is e.g. "ProxyFailure.unexpected".
    QString describe(const QString& name) const;

    friend bool operator==(const UnexpectedFailure&, const UnexpectedFailure&) = default;
};

}  // namespace velqor
