#pragma once

#include <QString>

namespace velqor {

// The result of a WARP generation: the account's credentials, the core's log
// of the generation and the WireGuard configuration as its stored JSON text.
// Carries secrets: never log it.
struct GeneratedWarpConfig {
    QString accessToken;
    QString accountId;
    QString log;
    QString wireguardConfig;

    friend bool operator==(const GeneratedWarpConfig&, const GeneratedWarpConfig&) = default;
};

}  // namespace velqor
