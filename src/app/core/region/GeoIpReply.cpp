/*
 * Turns the raw body of a geo-IP answer into a checked JSON object, then picks the country out of
 * it on request. Since `read` refuses arrays and bare values, `countryCode` can search by member
 * name.
 */
#include "core/region/GeoIpReply.h"

#include "platform/json/BoundedJson.h"

namespace velqor {

tl::expected<GeoIpReply, QString> GeoIpReply::read(int status, QByteArrayView body) {
    auto json = platform::BoundedJson::parseOrdered(
        std::string_view(body.data(), static_cast<std::size_t>(body.size())));
    if (!json || !json->is_object()) {
        return tl::unexpected(QStringLiteral("the geo-IP reply is not a JSON object"));
    }
    return GeoIpReply{status, std::move(*json)};
}

QString GeoIpReply::countryCode() const {
    const auto it = body.find("country_code");
    if (it == body.end() || it->is_null()) {
        return {};
    }
    if (it->is_string()) {
        return QString::fromStdString(it->get<std::string>());
    }
    // `dump` would keep a text's quotes, hence the string case above; a number 98 becomes "98"
    // here.
    return QString::fromStdString(it->dump());
}

}  // namespace velqor
