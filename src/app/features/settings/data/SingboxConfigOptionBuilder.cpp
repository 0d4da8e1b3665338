/*
 * Gathers the core options into one SingboxConfigOption for the core. `build` goes through its Ref
 * for every option value, so a change of one it watched makes the document be built again, while
 * the two list helpers depend on their arguments alone. The blocked list has to be ready before
 * the smart-proxy list, since it is a field of the document and also the filter for the other
 * list. Single options are copied as read; only the domain lists are reworked.
 */
#include "features/settings/data/SingboxConfigOptionBuilder.h"

#include <QSet>

#include "features/settings/data/ConfigOptions.h"
#include "utils/PlatformUtils.h"

namespace velqor {

// The list carries the order and the set only answers whether a domain came before, as a QSet has
// no order of its own. For example {" A.com", "b.org", "a.com", ""} gives {"a.com", "b.org"}.
QStringList SingboxConfigOptionBuilder::blockedDomains(const QStringList& serverBlockedDomains) {
    QStringList blocked;
    QSet<QString> seen;
    for (const auto& entry : serverBlockedDomains) {
        const QString domain = entry.trimmed().toLower();
        // Tested on the normalised form, so entries that differ only in case or outer spaces count
        // as one.
        if (domain.isEmpty() || seen.contains(domain)) {
            continue;
        }
        seen.insert(domain);
        blocked << domain;
    }
    return blocked;
}

// Works in two passes: merge without repeats, then trim and filter. User {"a.ir", "b.ir"}, server
// {"b.ir", "c.ir"} and blocked {"c.ir"} merge to a, b, c and end as {"a.ir", "b.ir"}.
QStringList SingboxConfigOptionBuilder::smartProxyDomains(const QStringList& userDomains,
                                                          const QStringList& serverDomains,
                                                          const QStringList& blocked) {
    QStringList merged;
    QSet<QString> seen;
    // The user's list goes first, so its entries lead the result and a repeat from the server adds
    // nothing.
    for (const auto* list : {&userDomains, &serverDomains}) {
        for (const auto& entry : *list) {
            if (!seen.contains(entry)) {
                seen.insert(entry);
                merged << entry;
            }
        }
    }
    const QSet<QString> blockedSet(blocked.begin(), blocked.end());
    QStringList domains;
    for (const auto& entry : merged) {
        const QString domain = entry.trimmed();
        // The trimmed text is what is looked up, so outer spaces do not carry an entry past the
        // blocked list.
        if (!domain.isEmpty() && !blockedSet.contains(domain)) {
            domains << domain;
        }
    }
    return domains;
}

SingboxConfigOption SingboxConfigOptionBuilder::build(Ref ref) {
    using O = ConfigOptions;
    SingboxConfigOption o;

    // One flag sets both region and smartAbroad, which keeps the two in agreement.
    const bool smart = ref.watch(O::vpnMode) == VpnMode::smart;
    o.region = smart ? QStringLiteral("ir") : QStringLiteral("other");
    o.smartAbroad = smart;

    // The domains are watched only in the branch that uses them: while the platform list does not
    // apply, a change to them rebuilds nothing. A change of the platform list does rebuild, and
    // that build then starts to watch the domains.
    const QStringList blocked =
        PlatformUtils::platformListApplies(ref.watch(O::serverBlockedPlatforms))
            ? blockedDomains(ref.watch(O::serverBlockedDomains))
            : QStringList();
    o.smartProxyDomains = smartProxyDomains(ref.watch(O::smartProxyDomains),
                                            ref.watch(O::serverSmartProxyDomains), blocked);
    o.blockedDomains = blocked;

    o.blockQuic = true;
    o.balancerStrategy = ref.watch(O::balancerStrategy);
    o.blockAds = ref.watch(O::blockAds);
    o.useXrayCoreWhenPossible = ref.watch(O::useXrayCoreWhenPossible);
    o.executeConfigAsIs = false;
    o.logLevel = ref.watch(O::logLevel);
    o.resolveDestination = ref.watch(O::resolveDestination);
    o.ipv6Mode = ref.watch(O::ipv6Mode);
    o.remoteDnsAddress = ref.watch(O::remoteDnsAddress);
    o.remoteDnsDomainStrategy = DomainStrategy::ipv4Only;
    o.directDnsAddress = ref.watch(O::directDnsAddress);
    o.directDnsDomainStrategy = DomainStrategy::preferIpv4;
    o.mixedPort = ref.watch(O::mixedPort);
    o.tproxyPort = ref.watch(O::tproxyPort);
    o.directPort = ref.watch(O::directPort);
    o.redirectPort = ref.watch(O::redirectPort);
    o.tunImplementation = ref.watch(O::tunImplementation);
    o.mtu = ref.watch(O::mtu);
    o.strictRoute = ref.watch(O::strictRoute);
    o.connectionTestUrl = ref.watch(O::connectionTestUrl);
    o.urlTestInterval = ref.watch(O::urlTestInterval);
    o.enableClashApi = ref.watch(O::enableClashApi);
    o.clashApiPort = ref.watch(O::clashApiPort);
    o.enableTun = false;
    // Read once and split into two flags, of which at most one is true: tun sets the first,
    // systemProxy the second, and proxy leaves both false.
    const ServiceMode serviceMode = ref.watch(O::serviceMode);
    o.enableTunService = serviceMode == ServiceMode::tun;
    o.setSystemProxy = serviceMode == ServiceMode::systemProxy;
    o.bypassLan = ref.watch(O::bypassLan);
    o.allowConnectionFromLan = ref.watch(O::allowConnectionFromLan);
    o.enableFakeDns = ref.watch(O::enableFakeDns);
    o.independentDnsCache = ref.watch(O::independentDnsCache);
    o.rules = {};

    o.tlsTricks.enableFragment = ref.watch(O::enableTlsFragment);
    o.tlsTricks.fragmentSize = ref.watch(O::tlsFragmentSize);
    o.tlsTricks.fragmentSleep = ref.watch(O::tlsFragmentSleep);
    o.tlsTricks.mixedSniCase = ref.watch(O::enableTlsMixedSniCase);
    o.tlsTricks.enablePadding = ref.watch(O::enableTlsPadding);
    o.tlsTricks.paddingSize = ref.watch(O::tlsPaddingSize);

    // The settings both WARP configurations share.
    SingboxWarpOption shared;
    shared.enable = ref.watch(O::enableWarp);
    shared.mode = ref.watch(O::warpDetourMode);
    shared.cleanIp = ref.watch(O::warpCleanIp);
    shared.cleanPort = ref.watch(O::warpPort);
    shared.noise = ref.watch(O::warpNoise);
    shared.noiseSize = ref.watch(O::warpNoiseSize);
    shared.noiseDelay = ref.watch(O::warpNoiseDelay);
    shared.noiseMode = ref.watch(O::warpNoiseMode);

    // The copy is by value, so a setting meant for both configurations must be set on `shared`
    // before this line.
    o.warp = shared;
    o.warp.wireguardConfig = ref.watch(O::warpWireguardConfig);
    o.warp.licenseKey = ref.watch(O::warpLicenseKey);
    o.warp.accountId = ref.watch(O::warpAccountId);
    o.warp.accessToken = ref.watch(O::warpAccessToken);

    // Starts again from `shared` and not from `o.warp`, which keeps the first account's
    // credentials out of the second configuration.
    o.warp2 = shared;
    o.warp2.wireguardConfig = ref.watch(O::warp2WireguardConfig);
    o.warp2.licenseKey = ref.watch(O::warp2LicenseKey);
    o.warp2.accountId = ref.watch(O::warp2AccountId);
    o.warp2.accessToken = ref.watch(O::warp2AccessToken);
    return o;
}

}  // namespace velqor
