#pragma once

#include <stdexcept>

#include "core/error/ConvertibleError.h"
#include "core/error/GrpcError.h"

namespace velqor {

// A failed core call thrown as an exception, where the core service lets a
// gRPC error reach its caller instead of turning it into a failure.
class GrpcErrorException : public std::runtime_error, public ConvertibleError {
  public:
    explicit GrpcErrorException(GrpcError error)
        : std::runtime_error(error.toString().toStdString()), error_(std::move(error)) {}

    const GrpcError& error() const { return error_; }
    AnyError toAnyError() const override { return error_.toAnyError(); }

  private:
    GrpcError error_;
};

}  // namespace velqor
