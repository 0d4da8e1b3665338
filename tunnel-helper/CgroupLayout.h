#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "TunnelRules.h"

namespace velqor::helper {

// Where the cgroup2 hierarchy is mounted and how a cgroup in it is named, in
// the two layouts Debian hosts use: unified (cgroup2 at /sys/fs/cgroup) and
// hybrid (cgroup v1 controllers at /sys/fs/cgroup/<name>, cgroup2 at
// /sys/fs/cgroup/unified). nft resolves a cgroup path under /sys/fs/cgroup
// whatever the layout, so on a hybrid host the path it is given starts with
// "unified/", while the cgroup's level still counts from the hierarchy's root.
// Pure: it reads the texts of /proc/self/mountinfo and /proc/<pid>/cgroup.
class CgroupLayout {
  public:
    static constexpr auto nftRoot = "/sys/fs/cgroup";

    // A cgroup2 mount: where it is, and which cgroup it shows at that place
    // ("/" for the hierarchy's root).
    struct Mount {
        QString mountPoint;
        QString root;
    };

    // A cgroup as the helper reaches it in the file system and as nft names it.
    struct Place {
        QString directory;        // absolute, in this process's view
        CgroupExclusion nftName;  // relative to /sys/fs/cgroup, with its level
    };

    // The cgroup2 mount nft can name: the first one at or below
    // /sys/fs/cgroup; nothing (and `error` set) when there is none.
    static std::optional<Mount> cgroup2Mount(const QByteArray& mountinfo, QString* error);

    // The cgroup2 path of a process ("/" or "/a/b"), from its /proc/<pid>/cgroup.
    static std::optional<QString> processCgroup(const QByteArray& procCgroup, QString* error);

    // The cgroup the helper keeps the app in: a child named `velqor-<pid>` of
    // the cgroup the app is in, or that cgroup itself when it already is one
    // (a helper that ended without cleaning up left it there).
    static QString coreCgroup(const QString& processCgroup, qint64 pid);

    // Where `cgroup` (a path like the ones of `processCgroup`) is found under
    // `mount`; nothing (and `error` set) when the mount does not show it or nft
    // cannot name it.
    static std::optional<Place> place(const Mount& mount, const QString& cgroup, QString* error);

    // The name of the child cgroup for `pid`.
    static QString childName(qint64 pid);

    // A mountinfo field with its octal escapes (\040 for a blank) undone.
    static QString unescape(const QByteArray& field);
};

}  // namespace velqor::helper
