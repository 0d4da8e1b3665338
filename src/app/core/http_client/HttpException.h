#pragma once

#include <stdexcept>

#include "core/error/ConvertibleError.h"
#include "core/http_client/HttpError.h"

namespace velqor {

// An HttpError thrown, for callers that can only throw (and the origin of
// HttpError::toAnyError, so that presenters can tell the HTTP error kinds
// apart).
class HttpException : public std::runtime_error, public ConvertibleError {
  public:
    explicit HttpException(HttpError error)
        : std::runtime_error(error.message.toStdString()), error_(std::move(error)) {}

    const HttpError& error() const { return error_; }
    AnyError toAnyError() const override;

  private:
    HttpError error_;
};

}  // namespace velqor
