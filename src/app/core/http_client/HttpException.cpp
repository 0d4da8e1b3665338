/*
 * Leaves the conversion to the wrapped HttpError, whose result carries a new HttpException.
 */
#include "core/http_client/HttpException.h"

namespace velqor {

AnyError HttpException::toAnyError() const {
    return error_.toAnyError();
}

}  // namespace velqor
