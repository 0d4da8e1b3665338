#pragma once

#include <QString>
#include <optional>

#include "core/error/AnyError.h"

namespace velqor {

// The unexpected variant of LogFailure: an error caught while reading or
// clearing logs, with its stack trace when one was taken.
struct LogUnexpectedFailure {
    std::optional<AnyError> error;
    std::optional<QString> stackTrace;

    friend bool operator==(const LogUnexpectedFailure&, const LogUnexpectedFailure&) = default;
};

}  // namespace velqor
