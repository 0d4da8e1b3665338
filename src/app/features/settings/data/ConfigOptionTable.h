#pragma once

// The core options, declared once. Each row is
//
//   ROW(member, reset name, declaration)
//
// member: the static member of ConfigOptions holding the option's holder
// (named "ConfigOptions.<member>" for QML's HolderSubscription);
// reset name: the option's name in ConfigOptions::preferences(), the list of
// options that a reset puts back to their defaults, or "" for an option a
// reset keeps; declaration: the key, default, stored form, check and
// suggestions (ConfigOptionDeclarations).
//
// The resettable rows come first, in the order the reset visits them (the
// region before "direct-dns-address", whose default is computed from it).

#include <QStringList>
#include <chrono>

#include "core/model/Region.h"
#include "features/settings/data/ConfigOptionDeclarations.h"
#include "features/settings/model/VpnMode.h"
#include "singbox/model/BalancerStrategy.h"
#include "singbox/model/DomainStrategy.h"
#include "singbox/model/IPv6Mode.h"
#include "singbox/model/LogLevel.h"
#include "singbox/model/TunImplementation.h"
#include "singbox/model/WarpDetourMode.h"

// clang-format off
#define VELQOR_CONFIG_OPTION_TABLE(ROW)                                                           \
    ROW(region, "region",                                                                          \
        ::velqor::ConfigOptionDeclarations::byName(QStringLiteral("region"),                      \
                                                   ::velqor::Region::other))                     \
    ROW(vpnMode, "vpn-mode",                                                                       \
        ::velqor::ConfigOptionDeclarations::byName(QStringLiteral("vpn-mode"),                    \
                                                   ::velqor::VpnMode::normal))                   \
    ROW(smartProxyDomains, "smart-proxy-domains",                                                  \
        ::velqor::ConfigOptionDeclarations::textList(QStringLiteral("smart-proxy-domains")))      \
    ROW(balancerStrategy, "balancer-strategy",                                                     \
        ::velqor::ConfigOptionDeclarations::byKey(QStringLiteral("balancer-strategy"),            \
                                                  ::velqor::BalancerStrategy::roundRobin))       \
    ROW(blockAds, "block-ads",                                                                     \
        ::velqor::ConfigOptionDeclarations::boolean(QStringLiteral("block-ads"), true))          \
    ROW(useXrayCoreWhenPossible, "use-xray-core-when-possible",                                    \
        ::velqor::ConfigOptionDeclarations::boolean(                                              \
            QStringLiteral("use-xray-core-when-possible"), false))                               \
    ROW(serviceMode, "service-mode", ::velqor::ConfigOptionDeclarations::serviceMode())            \
    ROW(logLevel, "log-level",                                                                     \
        ::velqor::ConfigOptionDeclarations::byName(QStringLiteral("log-level"),                   \
                                                   ::velqor::LogLevel::warn))                    \
    ROW(resolveDestination, "resolve-destination",                                                 \
        ::velqor::ConfigOptionDeclarations::boolean(QStringLiteral("resolve-destination"),        \
                                                    false))                                      \
    ROW(ipv6Mode, "ipv6-mode",                                                                     \
        ::velqor::ConfigOptionDeclarations::byKey(QStringLiteral("ipv6-mode"),                    \
                                                  ::velqor::IPv6Mode::disable))                  \
    ROW(remoteDnsAddress, "remote-dns-address",                                                    \
        ::velqor::ConfigOptionDeclarations::notBlankText(                                         \
            QStringLiteral("remote-dns-address"), QStringLiteral("tcp://8.8.8.8"),               \
            {QStringLiteral("local"), QStringLiteral("tcp://8.8.8.8"),                           \
             QStringLiteral("tcp://1.1.1.1"), QStringLiteral("https://1.1.1.1/dns-query"),       \
             QStringLiteral("https://cloudflare-dns.com/dns-query"),                             \
             QStringLiteral("tcp://4.4.2.2")}))                                                  \
    ROW(remoteDnsDomainStrategy, "remote-dns-domain-strategy",                                     \
        ::velqor::ConfigOptionDeclarations::byKey(QStringLiteral("remote-dns-domain-strategy"),   \
                                                  ::velqor::DomainStrategy::auto_))              \
    ROW(directDnsAddress, "direct-dns-address",                                                    \
        ::velqor::ConfigOptionDeclarations::directDnsAddress())                                   \
    ROW(directDnsDomainStrategy, "direct-dns-domain-strategy",                                     \
        ::velqor::ConfigOptionDeclarations::byKey(QStringLiteral("direct-dns-domain-strategy"),   \
                                                  ::velqor::DomainStrategy::auto_))              \
    ROW(mixedPort, "mixed-port",                                                                   \
        ::velqor::ConfigOptionDeclarations::port(QStringLiteral("mixed-port"), 12334))           \
    ROW(tproxyPort, "tproxy-port",                                                                 \
        ::velqor::ConfigOptionDeclarations::port(QStringLiteral("tproxy-port"), 12335))          \
    ROW(directPort, "direct-port",                                                                 \
        ::velqor::ConfigOptionDeclarations::port(QStringLiteral("direct-port"), 12337))          \
    ROW(redirectPort, "redirect-port",                                                             \
        ::velqor::ConfigOptionDeclarations::port(QStringLiteral("redirect-port"), 12336))        \
    ROW(tunImplementation, "tun-implementation",                                                   \
        ::velqor::ConfigOptionDeclarations::byName(QStringLiteral("tun-implementation"),          \
                                                   ::velqor::TunImplementation::gvisor))         \
    ROW(mtu, "mtu", ::velqor::ConfigOptionDeclarations::integer(QStringLiteral("mtu"), 9000))      \
    ROW(strictRoute, "strict-route",                                                               \
        ::velqor::ConfigOptionDeclarations::boolean(QStringLiteral("strict-route"), true))       \
    ROW(connectionTestUrl, "connection-test-url",                                                  \
        ::velqor::ConfigOptionDeclarations::url(                                                  \
            QStringLiteral("connection-test-url"),                                                \
            QStringLiteral("http://captive.apple.com/hotspot-detect.html"),                      \
            {QStringLiteral("http://connectivitycheck.gstatic.com/generate_204"),                \
             QStringLiteral("http://www.gstatic.com/generate_204"),                              \
             QStringLiteral("https://www.gstatic.com/generate_204"),                             \
             QStringLiteral("http://cp.cloudflare.com"), QStringLiteral("http://kernel.org"),    \
             QStringLiteral("http://detectportal.firefox.com"),                                  \
             QStringLiteral("http://captive.apple.com/hotspot-detect.html"),                     \
             QStringLiteral("https://1.1.1.1"), QStringLiteral("http://1.1.1.1")}))              \
    ROW(urlTestInterval, "url-test-interval",                                                      \
        ::velqor::ConfigOptionDeclarations::duration(QStringLiteral("url-test-interval"),         \
                                                     std::chrono::seconds(600)))                 \
    ROW(clashApiPort, "clash-api-port",                                                            \
        ::velqor::ConfigOptionDeclarations::port(QStringLiteral("clash-api-port"), 16756))       \
    ROW(bypassLan, "bypass-lan",                                                                   \
        ::velqor::ConfigOptionDeclarations::boolean(QStringLiteral("bypass-lan"), true))         \
    ROW(allowConnectionFromLan, "allow-connection-from-lan",                                       \
        ::velqor::ConfigOptionDeclarations::boolean(QStringLiteral("allow-connection-from-lan"),  \
                                                    false))                                      \
    ROW(enableTlsFragment, "tls-tricks.enable-fragment",                                           \
        ::velqor::ConfigOptionDeclarations::boolean(QStringLiteral("enable-tls-fragment"),        \
                                                    false))                                      \
    ROW(fragmentPackets, "tls-tricks.fragment-packets",                                            \
        ::velqor::ConfigOptionDeclarations::text(                                                 \
            QStringLiteral("fragment-packets"), QStringLiteral("tlshello"),                      \
            {QStringLiteral("tlshello"), QStringLiteral("1-1"), QStringLiteral("1-2"),           \
             QStringLiteral("1-3"), QStringLiteral("1-4"), QStringLiteral("1-5")}))              \
    ROW(tlsFragmentSize, "tls-tricks.fragment-size",                                               \
        ::velqor::ConfigOptionDeclarations::range(QStringLiteral("tls-fragment-size"),            \
                                                  ::velqor::OptionalRange(10, 30), false))       \
    ROW(tlsFragmentSleep, "tls-tricks.fragment-sleep",                                             \
        ::velqor::ConfigOptionDeclarations::range(QStringLiteral("tls-fragment-sleep"),           \
                                                  ::velqor::OptionalRange(2, 8), false))         \
    ROW(enableTlsMixedSniCase, "tls-tricks.mixed-sni-case",                                        \
        ::velqor::ConfigOptionDeclarations::boolean(QStringLiteral("enable-tls-mixed-sni-case"),  \
                                                    false))                                      \
    ROW(enableTlsPadding, "tls-tricks.enable-padding",                                             \
        ::velqor::ConfigOptionDeclarations::boolean(QStringLiteral("enable-tls-padding"), false)) \
    ROW(tlsPaddingSize, "tls-tricks.padding-size",                                                 \
        ::velqor::ConfigOptionDeclarations::range(QStringLiteral("tls-padding-size"),             \
                                                  ::velqor::OptionalRange(1, 1500), false))      \
    ROW(enableWarp, "warp.enable",                                                                 \
        ::velqor::ConfigOptionDeclarations::boolean(QStringLiteral("enable-warp"), false))       \
    ROW(warpDetourMode, "warp.mode",                                                               \
        ::velqor::ConfigOptionDeclarations::byName(QStringLiteral("warp-detour-mode"),            \
                                                   ::velqor::WarpDetourMode::warpOverProxy))     \
    ROW(warpLicenseKey, "warp.license-key",                                                        \
        ::velqor::ConfigOptionDeclarations::secretText(QStringLiteral("warp-license-key")))       \
    ROW(warpAccountId, "warp.account-id",                                                          \
        ::velqor::ConfigOptionDeclarations::text(QStringLiteral("warp-account-id"), QString()))   \
    ROW(warpAccessToken, "warp.access-token",                                                      \
        ::velqor::ConfigOptionDeclarations::secretText(QStringLiteral("warp-access-token")))      \
    ROW(warpCleanIp, "warp.clean-ip",                                                              \
        ::velqor::ConfigOptionDeclarations::text(QStringLiteral("warp-clean-ip"),                 \
                                                 QStringLiteral("auto")))                        \
    ROW(warpPort, "warp.clean-port",                                                               \
        ::velqor::ConfigOptionDeclarations::port(QStringLiteral("warp-port"), 0))                \
    ROW(warpNoise, "warp.noise",                                                                   \
        ::velqor::ConfigOptionDeclarations::range(QStringLiteral("warp-noise"),                   \
                                                  ::velqor::OptionalRange(1, 3), true))          \
    ROW(warpNoiseSize, "warp.noise-size",                                                          \
        ::velqor::ConfigOptionDeclarations::range(QStringLiteral("warp-noise-size"),              \
                                                  ::velqor::OptionalRange(10, 30), true))        \
    ROW(warpNoiseMode, "warp.noise-mode",                                                          \
        ::velqor::ConfigOptionDeclarations::text(QStringLiteral("warp-noise-mode"),               \
                                                 QStringLiteral("m4")))                          \
    ROW(warpNoiseDelay, "warp.noise-delay",                                                        \
        ::velqor::ConfigOptionDeclarations::range(QStringLiteral("warp-noise-delay"),             \
                                                  ::velqor::OptionalRange(10, 30), true))        \
    ROW(warpWireguardConfig, "warp.wireguard-config",                                              \
        ::velqor::ConfigOptionDeclarations::secretText(QStringLiteral("warp-wireguard-config")))  \
    ROW(warp2LicenseKey, "warp2.license-key",                                                      \
        ::velqor::ConfigOptionDeclarations::secretText(QStringLiteral("warp2s-license-key")))     \
    ROW(warp2AccountId, "warp2.account-id",                                                        \
        ::velqor::ConfigOptionDeclarations::text(QStringLiteral("warp2-account-id"), QString()))  \
    ROW(warp2AccessToken, "warp2.access-token",                                                    \
        ::velqor::ConfigOptionDeclarations::secretText(QStringLiteral("warp2-access-token")))     \
    ROW(warp2WireguardConfig, "warp2.wireguard-config",                                            \
        ::velqor::ConfigOptionDeclarations::secretText(QStringLiteral("warp2-wireguard-config"))) \
    ROW(enableClashApi, "",                                                                        \
        ::velqor::ConfigOptionDeclarations::boolean(QStringLiteral("enable-clash-api"), true))   \
    ROW(enableFakeDns, "",                                                                         \
        ::velqor::ConfigOptionDeclarations::boolean(QStringLiteral("enable-fake-dns"), true))    \
    ROW(independentDnsCache, "",                                                                   \
        ::velqor::ConfigOptionDeclarations::boolean(QStringLiteral("independent-dns-cache"),      \
                                                    true))                                       \
    ROW(serverSmartProxyDomains, "",                                                               \
        ::velqor::ConfigOptionDeclarations::textList(                                             \
            QStringLiteral("server-smart-proxy-domains")))                                        \
    ROW(serverBlockedDomains, "",                                                                  \
        ::velqor::ConfigOptionDeclarations::textList(QStringLiteral("server-blocked-domains")))   \
    ROW(serverBlockedPlatforms, "",                                                                \
        ::velqor::ConfigOptionDeclarations::textList(                                             \
            QStringLiteral("server-blocked-platforms"),                                           \
            {QStringLiteral("ios"), QStringLiteral("android"), QStringLiteral("windows"),        \
             QStringLiteral("macos"), QStringLiteral("linux")}))                                 \
    ROW(serverIosReviewMode, "",                                                                   \
        ::velqor::ConfigOptionDeclarations::boolean(QStringLiteral("server-ios-review-mode"),     \
                                                    false))                                      \
    ROW(serverIpCheckUrl, "",                                                                      \
        ::velqor::ConfigOptionDeclarations::text(QStringLiteral("server-ip-check-url"),           \
                                                 QString()))                                     \
    ROW(serverTestSites, "",                                                                       \
        ::velqor::ConfigOptionDeclarations::textList(QStringLiteral("server-test-sites")))
// clang-format on
