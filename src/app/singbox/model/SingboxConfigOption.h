#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <nlohmann/json.hpp>
#include <tl/expected.hpp>
#include <vector>

#include "singbox/model/BalancerStrategy.h"
#include "singbox/model/DomainStrategy.h"
#include "singbox/model/IPv6Mode.h"
#include "singbox/model/LogLevel.h"
#include "singbox/model/SingboxRule.h"
#include "singbox/model/SingboxTlsTricks.h"
#include "singbox/model/SingboxWarpOption.h"
#include "singbox/model/TunImplementation.h"

namespace velqor {

// The options document: the run-time options handed to the core before it
// starts a profile. A value with value equality (lists element by element,
// nested values by their own equality).
//
// JSON form: an object with kebab-case keys, every key always written, in
// the order of the fields below (the JSON key of each field is its name in
// kebab case, "url-test-interval" in whole seconds, enumerations as their
// key texts, ranges as range texts); sent to the core as `toJsonText()`.
//
// It carries the secret WARP credentials: never write it, its JSON or its
// WARP parts to a log or show them. Its text form hides the secrets.
struct SingboxConfigOption {
    QString region;
    bool smartAbroad = false;
    QStringList smartProxyDomains;
    QStringList blockedDomains;
    bool blockQuic = false;
    BalancerStrategy balancerStrategy = BalancerStrategy::roundRobin;
    bool blockAds = false;
    bool useXrayCoreWhenPossible = false;
    bool executeConfigAsIs = false;
    LogLevel logLevel = LogLevel::warn;
    bool resolveDestination = false;
    IPv6Mode ipv6Mode = IPv6Mode::disable;
    QString remoteDnsAddress;
    DomainStrategy remoteDnsDomainStrategy = DomainStrategy::auto_;
    QString directDnsAddress;
    DomainStrategy directDnsDomainStrategy = DomainStrategy::auto_;
    int mixedPort = 0;
    int tproxyPort = 0;
    int directPort = 0;
    int redirectPort = 0;
    TunImplementation tunImplementation = TunImplementation::mixed;
    int mtu = 0;
    bool strictRoute = false;
    QString connectionTestUrl;
    std::chrono::microseconds urlTestInterval{0};
    bool enableClashApi = false;
    int clashApiPort = 0;
    bool enableTun = false;
    bool enableTunService = false;
    bool setSystemProxy = false;
    bool bypassLan = false;
    bool allowConnectionFromLan = false;
    bool enableFakeDns = false;
    bool independentDnsCache = false;
    std::vector<SingboxRule> rules;
    SingboxTlsTricks tlsTricks;
    SingboxWarpOption warp;
    SingboxWarpOption warp2;

    nlohmann::ordered_json toJson() const;
    // The JSON text without indentation or spaces, as the core receives it.
    QString toJsonText() const;

    // Strict reading: texts and booleans must be of their kind; numbers may
    // be any JSON number, truncated ("url-test-interval" then taken as
    // seconds); lists must be arrays of strings; "tls-tricks", "warp" and
    // "warp2" objects; enumerations must match a key text. Every key must be
    // present except "enable-tun-service" (missing or null reads as false).
    // Unknown keys are ignored. The error names the first value that does
    // not fit (never a text value).
    static tl::expected<SingboxConfigOption, QString> fromJson(const nlohmann::ordered_json& json);

    // "SingboxConfigOption(region: ..., ...)", every field in order, the
    // WARP secrets hidden.
    QString toString() const;

    friend bool operator==(const SingboxConfigOption&, const SingboxConfigOption&) = default;
};

size_t qHash(const SingboxConfigOption& options, size_t seed = 0) noexcept;

}  // namespace velqor
