#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

#include "core/model/OptionalRange.h"
#include "singbox/model/WarpDetourMode.h"

namespace velqor {

class SingboxJsonReader;

// One WARP configuration of the options document (used twice, as "warp" and
// "warp2"). Its JSON object has the twelve keys "enable", "mode",
// "wireguard-config", "license-key", "account-id", "access-token",
// "clean-ip", "clean-port", "noise", "noise-size", "noise-delay" and
// "noise-mode", in this order.
//
// It carries the user's WARP credentials: never log it, and its text form
// hides the licence key, the access token and the WireGuard configuration.
struct SingboxWarpOption {
    bool enable = false;
    WarpDetourMode mode = WarpDetourMode::warpOverProxy;
    QString wireguardConfig;
    QString licenseKey;
    QString accountId;
    QString accessToken;
    QString cleanIp;
    int cleanPort = 0;
    OptionalRange noise;
    OptionalRange noiseSize;
    OptionalRange noiseDelay;
    QString noiseMode;

    nlohmann::ordered_json toJson() const;
    // Every key is required; "clean-port" is any number truncated to an
    // integer; ranges accept the empty text as the unset range.
    static tl::expected<SingboxWarpOption, QString> fromJson(const nlohmann::ordered_json& json);
    // The same on a reader; throws SingboxJsonReader::Error.
    static SingboxWarpOption readFrom(const SingboxJsonReader& reader);

    // "SingboxWarpOption(enable: ..., ...)", the three secrets as "<hidden>"
    // (or empty when unset).
    QString toString() const;

    friend bool operator==(const SingboxWarpOption&, const SingboxWarpOption&) = default;
};

size_t qHash(const SingboxWarpOption& warp, size_t seed = 0) noexcept;

}  // namespace velqor
