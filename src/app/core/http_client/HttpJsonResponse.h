#pragma once

#include <nlohmann/json.hpp>

#include "core/http_client/HttpResponse.h"

namespace velqor {

// A response whose body was decoded as JSON (key order kept).
struct HttpJsonResponse {
    HttpResponse response;
    nlohmann::ordered_json data;
};

}  // namespace velqor
