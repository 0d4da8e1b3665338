#pragma once

#include "core/http_client/HttpClientError.h"
#include "core/model/PresentedError.h"

namespace velqor {

class Translations;

// The texts of a failed HTTP request, by the kind of the failure.
class HttpErrorPresenter {
  public:
    // Time-outs: errors.connection.timeout without detail. Bad certificate,
    // bad response, connection error: their own title with the error's
    // message as detail. Anything else: errors.connection.unexpected with the
    // message as detail.
    static PresentedError present(const Translations& translations, const HttpClientError& error);
};

}  // namespace velqor
