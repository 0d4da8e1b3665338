/*
 * Orders the steps that raise and lower the tunnel: probe the port, enter the cgroup, then load
 * rules that name that cgroup. The first step to fail ends the activation, and its reason is
 * returned as text. Lowering the rules does not leave the cgroup; that waits for shutdown.
 */
#include "TunnelController.h"

#include <unistd.h>

#include "ListenerProbe.h"
#include "TunnelRules.h"

namespace velqor::helper {

TunnelController::TunnelController(qint64 appPid) : cgroup_(appPid) {}

QString TunnelController::activate(int port, bool strictRoute) {
    if (::geteuid() != 0) {
        return QStringLiteral(
            "the helper does not run as root, so it cannot change the "
            "firewall");
    }
    // Asked before anything changes, because rules that redirect to a silent port would cut off
    // TCP and DNS.
    if (const QString silent = ListenerProbe::check(port, listenerLimitMs); !silent.isEmpty()) {
        return QStringLiteral("the core's port does not answer: ") + silent;
    }
    QString error;
    const auto core = cgroup_.enter(&error);
    if (!core) {
        return QStringLiteral("cannot keep the core's own traffic out of the tunnel: ") + error;
    }
    // Whatever table of that name is there goes in the same transaction.
    const QString commands = (nft_.tableExists() ? TunnelRules::removal() : QString()) +
                             TunnelRules::ruleSet(port, strictRoute, *core);
    // The removal is put in front only when the table exists, since deleting a missing one would
    // fail the whole transaction.
    if (const QString refused = nft_.run(commands); !refused.isEmpty()) {
        return QStringLiteral("nftables did not load the rules: ") + refused;
    }
    if (!nft_.tableExists()) {
        return QStringLiteral("the rules are not in place after loading them");
    }
    return {};
}

QString TunnelController::deactivate() {
    // Not root: nothing can have been loaded, and nftables would only complain.
    if (::geteuid() != 0 || !nft_.tableExists()) {
        return {};
    }
    if (const QString refused = nft_.run(TunnelRules::removal()); !refused.isEmpty()) {
        return QStringLiteral("nftables did not remove the rules: ") + refused;
    }
    return {};
}

QString TunnelController::removeStale() {
    if (::geteuid() != 0) {
        return {};
    }
    cgroup_.removeStale();
    return deactivate();
}

void TunnelController::shutdown() {
    // The rules go first: outside its cgroup, the app would have its own connections redirected
    // while they still stood.
    deactivate();
    cgroup_.leave();
}

}  // namespace velqor::helper
