/*
 * Turns an expired limit into a message such as "timed out after 1000ms", which toAnyError()
 * copies into an AnyError of kind timeout.
 */
#include "core/async/TimeoutError.h"

#include <string>

namespace velqor {

TimeoutError::TimeoutError(std::chrono::milliseconds limit)
    : std::runtime_error("timed out after " + std::to_string(limit.count()) + "ms"),
      limit_(limit) {}

AnyError TimeoutError::toAnyError() const {
    AnyError error;
    error.kind = ErrorKind::timeout;
    error.text = QString::fromUtf8(what());
    return error;
}

}  // namespace velqor
