#pragma once

#include <QStringList>

#include "core/state/Ref.h"
#include "singbox/model/SingboxConfigOption.h"

namespace velqor {

// Builds the options document from the core options, watching every option
// it reads (the build of ConfigOptions::singboxConfigOptions).
//
// - "vpn-mode" smart gives region "ir" and smart-abroad; normal gives
//   "other" (the "region" option is not read).
// - blocked domains: "server-blocked-domains" (see `blockedDomains`) when
//   "server-blocked-platforms" lists this platform ("linux"), else none (and
//   the domains are not read).
// - smart-proxy domains: see `smartProxyDomains`.
// - fixed: block-quic true, execute-config-as-is false, enable-tun false,
//   remote DNS strategy ipv4Only, direct DNS strategy preferIpv4, no rules.
// - "service-mode": enable-tun-service for tun, set-system-proxy for
//   systemProxy.
// - the TLS tricks and both WARP objects from their options; warp2 has its
//   own credentials and shares every other WARP setting.
class SingboxConfigOptionBuilder {
  public:
    static SingboxConfigOption build(Ref ref);

    // Each entry trimmed and lower-cased, empty ones dropped, the first of
    // equal ones kept, in order.
    static QStringList blockedDomains(const QStringList& serverBlockedDomains);

    // The user's domains without repeats, then the server's that are not
    // already there (compared as given); then each trimmed, empty ones and
    // those in `blocked` (compared trimmed, not lower-cased) dropped.
    static QStringList smartProxyDomains(const QStringList& userDomains,
                                         const QStringList& serverDomains,
                                         const QStringList& blocked);
};

}  // namespace velqor
