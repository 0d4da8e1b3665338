/*
 * Reads the app configuration from JSON, starting from the defaults and replacing them only with a
 * value of the right type.
 */
#include "core/model/AppConfig.h"

namespace velqor {

tl::expected<AppConfig, QString> AppConfig::fromJson(const nlohmann::ordered_json& json) {
    AppConfig config;
    if (json.is_null()) {
        return config;
    }
    if (!json.is_object()) {
        return tl::unexpected(QStringLiteral("app config is not an object"));
    }
    const auto it = json.find("fakeDnsDefault");
    if (it == json.end() || it->is_null()) {
        return config;
    }
    // Checked first because get<bool>() throws on another type; here the caller gets an error text
    // instead.
    if (!it->is_boolean()) {
        return tl::unexpected(QStringLiteral("app config [fakeDnsDefault] is not a boolean"));
    }
    config.fakeDnsDefault = it->get<bool>();
    return config;
}

}  // namespace velqor
