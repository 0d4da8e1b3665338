#pragma once

#include <optional>

#include "core/error/AnyError.h"

namespace velqor {

// Mixed into errors that wrap the error that caused them (the unexpected
// variants of the failure families): gives that inner error, so that code
// that judges an error (the reporting filters) can look through the wrapper.
class WrappedError {
  public:
    virtual ~WrappedError() = default;
    virtual std::optional<AnyError> wrappedError() const = 0;
};

}  // namespace velqor
