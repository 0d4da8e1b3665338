#pragma once

#include <QString>

#include "CoreCgroup.h"
#include "NftTable.h"

namespace velqor::helper {

// Raises and lowers the tunnel: the rules of TunnelRules, with the app (and
// so the core and its engine) kept out of them by CoreCgroup. Each operation
// answers "" when done, else why not, in one line.
class TunnelController {
  public:
    explicit TunnelController(qint64 appPid);

    // Loads the rules towards 127.0.0.1:`port` in one transaction, replacing
    // any table of that name. Done only when the helper is root, something
    // answers on the port, the app is in its cgroup and the table is in place
    // afterwards.
    QString activate(int port, bool strictRoute);
    // Removes the rules (no error when there are none).
    QString deactivate();
    // Before the first activate: a table of that name left by something
    // else, and the cgroups of helpers that were killed.
    QString removeStale();
    // On the way out: the rules go, and the app returns to its own cgroup.
    void shutdown();

    // How long the port may take to answer.
    static constexpr int listenerLimitMs = 2000;

  private:
    NftTable nft_;
    CoreCgroup cgroup_;
};

}  // namespace velqor::helper
