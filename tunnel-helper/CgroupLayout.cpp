/*
 * Turns the kernel's mount and cgroup texts into paths without touching the file system. The usual
 * path runs from cgroup2Mount and processCgroup, which each parse one text, through coreCgroup,
 * which picks the target, to place, which combines mount and target into a directory and an nft
 * name. Paths are cleaned while parsing because later steps compare them as plain prefixes. A
 * failure is an empty optional with the reason in `error`, which may be null.
 */
#include "CgroupLayout.h"

#include <QDir>
#include <QList>

namespace velqor::helper {

namespace {

void setError(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
}

// `path` at or below `base` (both clean and absolute): the rest, "" for `base`
// itself; nothing when it is elsewhere.
std::optional<QString> below(const QString& path, const QString& base) {
    // An equal path gives a set optional holding an empty string, so callers must test the
    // optional and not the text.
    if (path == base) {
        return QString();
    }
    // The closing slash keeps "/sys/fs/cgroup2" from counting as below "/sys/fs/cgroup". A base of
    // "/" already has it, and a second one would match nothing.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!path.startsWith(prefix)) {
        return std::nullopt;
    }
    return path.mid(prefix.size());
}

// Either part may be empty, and then no stray slash appears: "unified" and "a/b" give
// "unified/a/b", "" and "a/b" give "a/b".
QString joined(const QString& a, const QString& b) {
    if (a.isEmpty()) {
        return b;
    }
    if (b.isEmpty()) {
        return a;
    }
    return a + QLatin1Char('/') + b;
}

}  // namespace

QString CgroupLayout::unescape(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The first digit ends at 3 so that the value fits one byte (\377 is 255), and the length
        // test keeps all three digits inside the field. A backslash without three such digits is
        // copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, the blank.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    // Decoding waits until all bytes are gathered, because one UTF-8 character can be spread over
    // several escapes.
    return QString::fromUtf8(out);
}

std::optional<CgroupLayout::Mount> CgroupLayout::cgroup2Mount(const QByteArray& mountinfo,
                                                              QString* error) {
    QString elsewhere;
    for (const QByteArray& line : mountinfo.split('\n')) {
        // id parent major:minor root mount-point options [optional...] - type source super
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf(QByteArray("-"));
        // A line without the dash gives -1 and fails the same test. Six fields before the dash
        // guarantee that indexes 3 and 4 exist.
        if (dash < 6 || dash + 1 >= fields.size() || fields[dash + 1] != "cgroup2") {
            continue;
        }
        const QString mountPoint = QDir::cleanPath(unescape(fields[4]));
        const QString root = QDir::cleanPath(unescape(fields[3]));
        if (below(mountPoint, QLatin1String(nftRoot))) {
            return Mount{mountPoint, root};
        }
        // Kept only to tell "mounted in the wrong place" from "not mounted" in the error.
        if (elsewhere.isEmpty()) {
            elsewhere = mountPoint;
        }
    }
    if (elsewhere.isEmpty()) {
        setError(error, QStringLiteral("no cgroup2 hierarchy is mounted"));
    } else {
        setError(error, QStringLiteral("cgroup2 is mounted at %1, outside %2, where nftables "
                                       "cannot name its cgroups")
                            .arg(elsewhere, QLatin1String(nftRoot)));
    }
    return std::nullopt;
}

std::optional<QString> CgroupLayout::processCgroup(const QByteArray& procCgroup, QString* error) {
    for (const QByteArray& line : procCgroup.split('\n')) {
        // The cgroup2 entry has hierarchy number 0 and no controller list. On a hybrid host the v1
        // entries stand beside it and are skipped.
        if (!line.startsWith("0::")) {
            continue;
        }
        const QString path = QString::fromUtf8(line.mid(3));
        // The kernel adds " (deleted)" once the cgroup is removed, so such a path leads to no
        // directory.
        if (!path.startsWith(QLatin1Char('/')) || path.endsWith(QLatin1String(" (deleted)"))) {
            setError(error, QStringLiteral("the process's cgroup cannot be used: %1").arg(path));
            return std::nullopt;
        }
        return QDir::cleanPath(path);
    }
    setError(error, QStringLiteral("the process is in no cgroup2 cgroup"));
    return std::nullopt;
}

QString CgroupLayout::childName(qint64 pid) {
    return QStringLiteral("velqor-%1").arg(pid);
}

QString CgroupLayout::coreCgroup(const QString& processCgroup, qint64 pid) {
    const QString name = childName(pid);
    // Comparing the last component keeps a second run from nesting velqor-42 inside velqor-42.
    if (processCgroup.section(QLatin1Char('/'), -1) == name) {
        return processCgroup;
    }
    return processCgroup == QLatin1String("/") ? QLatin1Char('/') + name
                                               : processCgroup + QLatin1Char('/') + name;
}

std::optional<CgroupLayout::Place> CgroupLayout::place(const Mount& mount, const QString& cgroup,
                                                       QString* error) {
    const auto inMount = below(cgroup, mount.root);
    if (!inMount) {
        setError(error, QStringLiteral("the cgroup %1 lies outside the part %2 of the hierarchy "
                                       "mounted at %3")
                            .arg(cgroup, mount.root, mount.mountPoint));
        return std::nullopt;
    }
    const auto mountBelowRoot = below(mount.mountPoint, QLatin1String(nftRoot));
    if (!mountBelowRoot) {
        setError(error,
                 QStringLiteral("cgroup2 is mounted outside %1").arg(QLatin1String(nftRoot)));
        return std::nullopt;
    }
    const QString nftPath = joined(*mountBelowRoot, *inMount);
    // The name is empty when the cgroup is the mount's own root and the mount sits at nftRoot
    // itself.
    if (nftPath.isEmpty() || !TunnelRules::isQuotable(nftPath)) {
        setError(error, QStringLiteral("nftables cannot name the cgroup %1").arg(cgroup));
        return std::nullopt;
    }
    // Counted on the cgroup path and not on nftPath: "/a/velqor-42" on a hybrid host is named
    // "unified/a/velqor-42" but has level 2.
    const int level = static_cast<int>(cgroup.split(QLatin1Char('/'), Qt::SkipEmptyParts).size());
    return Place{joined(mount.mountPoint, *inMount), {nftPath, level}};
}

}  // namespace velqor::helper
