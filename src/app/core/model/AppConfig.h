#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

namespace velqor {

// The application configuration the account service sends within the session
// (its "config" object).
struct AppConfig {
    // The fake-DNS default that provisioning writes into the core options.
    bool fakeDnsDefault = true;

    // Null (no object) gives the defaults; a missing or null "fakeDnsDefault"
    // gives true. A value of the wrong type (or a non-object) is an error.
    static tl::expected<AppConfig, QString> fromJson(const nlohmann::ordered_json& json);

    friend bool operator==(const AppConfig&, const AppConfig&) = default;
};

}  // namespace velqor
