#pragma once

#include <QString>
#include <optional>

#include "CgroupLayout.h"

namespace velqor::helper {

// Keeps the app, the proxy core inside it and the core's engine in a cgroup of
// their own, so that the rules can leave their sockets alone: a child of the
// app's own cgroup, named after the app's process id. Every process that
// descends from the app is moved along (the engine may have started before
// the tunnel was asked for); processes the app starts later are born there.
class CoreCgroup {
  public:
    explicit CoreCgroup(qint64 appPid);

    // Makes the cgroup when needed and moves the app and its descendants into
    // it; the cgroup as nft names it, or nothing (and `error` set).
    std::optional<CgroupExclusion> enter(QString* error);

    // Removes the empty cgroups that helpers killed before they could clean
    // up left beside the app (named after a process that no longer runs).
    // Best effort.
    void removeStale();

    // Moves whoever is still in the cgroup back to the one it was made in and
    // removes it. Best effort: the helper calls it on its way out.
    void leave();

    // The ids of `pid` and of every process that descends from it, read from
    // /proc.
    static QList<qint64> processTree(qint64 pid);

  private:
    qint64 appPid_;
    QString directory_;  // made or entered by `enter`
    QString parent_;
};

}  // namespace velqor::helper
