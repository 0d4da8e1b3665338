#pragma once

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

namespace velqor {

// A successful answer of the geo-IP service: a status from 200 to 299 and the
// JSON object it sent.
struct GeoIpReply {
    int status = 200;
    nlohmann::ordered_json body = nlohmann::ordered_json::object();

    // The reply made of an answer's body, which must be a JSON object (read
    // with the nesting limit of every outside document); why not otherwise.
    static tl::expected<GeoIpReply, QString> read(int status, QByteArrayView body);
    // The "country_code" member: a text as it is, any other value as its
    // JSON text, empty when absent or null.
    QString countryCode() const;
};

}  // namespace velqor
