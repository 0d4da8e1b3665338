#pragma once

#include <stdexcept>

#include "core/error/AnyError.h"
#include "core/error/ConvertibleError.h"

namespace velqor {

// An AnyError thrown as an exception, for paths that can only throw (an
// awaited holder value that ended in an error). AnyError::fromException on it
// gives the same value back.
class AnyErrorException : public std::runtime_error, public ConvertibleError {
  public:
    explicit AnyErrorException(AnyError error)
        : std::runtime_error(error.text.toStdString()), error_(std::move(error)) {}

    const AnyError& error() const { return error_; }
    AnyError toAnyError() const override { return error_; }

    // The exception to rethrow for `error`: its origin when it has one.
    static std::exception_ptr toExceptionPtr(const AnyError& error) {
        if (error.origin) {
            return error.origin;
        }
        return std::make_exception_ptr(AnyErrorException(error));
    }

  private:
    AnyError error_;
};

}  // namespace velqor
