/*
 * Turns an HttpError into an AnyError whose origin, an HttpException, holds its own copy of the
 * error.
 */
#include "core/http_client/HttpError.h"

#include "core/http_client/HttpException.h"

namespace velqor {

AnyError HttpError::toAnyError() const {
    AnyError error = AnyError::of(ErrorKind::http, message);
    error.code = statusCode();
    error.origin = std::make_exception_ptr(HttpException(*this));
    return error;
}

}  // namespace velqor
