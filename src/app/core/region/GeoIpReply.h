#pragma once

#include <nlohmann/json.hpp>

namespace velqor {

// A successful answer of the geo-IP service: a status from 200 to 299 and the
// JSON object it sent.
struct GeoIpReply {
    int status = 200;
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
};

}  // namespace velqor
