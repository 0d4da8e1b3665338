#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <tl/expected.hpp>

#include "core/model/AppConfig.h"
#include "features/account/model/AppNotice.h"
#include "features/account/model/TestSites.h"

namespace velqor {

// One account session: what the account service answers to a session start.
struct SessionState {
    // A single server share link ("vless").
    std::optional<QString> vless;
    // The user's subscription address ("sub_url").
    std::optional<QString> subUrl;
    AppConfig config;
    std::optional<AppNotice> notice;
    QStringList smartProxyDomains;
    QStringList blockedDomains;
    QStringList blockedPlatforms = defaultBlockedPlatforms();
    TestSites testSites;

    // The platforms blocked when the service names none.
    static QStringList defaultBlockedPlatforms() {
        return {QStringLiteral("ios"), QStringLiteral("android"), QStringLiteral("windows"),
                QStringLiteral("macos"), QStringLiteral("linux")};
    }

    // Reads the session answer (an object; other keys are ignored). Fails on
    // a "vless" or "sub_url" that is neither null nor a text, a "config" or
    // "notice" that is neither null nor an object or that its own reader
    // refuses, and a "smart_proxy_domains" present but not a list. Domain
    // lists keep their text elements trimmed and lower-cased, empty ones
    // dropped; "blocked_domains" and "blocked_platforms" fall back to the
    // empty list and the five platforms when they are not lists.
    static tl::expected<SessionState, QString> fromJson(const nlohmann::ordered_json& json);

    friend bool operator==(const SessionState&, const SessionState&) = default;
};

}  // namespace velqor
