/*
 * Moves a process tree into its own cgroup and back by writing process ids to cgroup.procs files.
 * CgroupLayout does the naming, while this code reads /proc and changes the hierarchy. The `enter`
 * method stores the directory and its parent, and `leave` relies on both to undo the move.
 * `removeStale` uses neither, so it works before or after `enter`.
 */
#include "CoreCgroup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>

#include <cerrno>
#include <cstring>

namespace velqor::helper {

namespace {

constexpr qint64 kMaxProcFileBytes = 1 << 20;

// An unreadable file looks like an empty one, and the parsers then report a missing mount or
// cgroup. Content past the limit is cut off.
QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(kMaxProcFileBytes);
}

// Writes one process id into a cgroup's member list; "" or why not.
QString moveInto(const QString& directory, qint64 pid) {
    const QByteArray path = QFile::encodeName(directory + QStringLiteral("/cgroup.procs"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    const QByteArray line = QByteArray::number(pid) + '\n';
    // The kernel takes one process id per write and reports a refusal through that write, so the
    // call is made directly, with no buffering.
    const bool written = ::write(fd, line.constData(), static_cast<size_t>(line.size())) ==
                         static_cast<ssize_t>(line.size());
    // Saved at once because close may change errno.
    const int writeError = errno;
    ::close(fd);
    // ESRCH: the process ended meanwhile, which is no failure.
    if (written || writeError == ESRCH) {
        return {};
    }
    return QString::fromLocal8Bit(std::strerror(writeError));
}

}  // namespace

CoreCgroup::CoreCgroup(qint64 appPid) : appPid_(appPid) {}

QList<qint64> CoreCgroup::processTree(qint64 pid) {
    // Parent of every process, from /proc/<pid>/stat: "pid (comm) state ppid ...",
    // where comm may hold blanks and parentheses, so read after the last ')'.
    QHash<qint64, QList<qint64>> children;
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 id = entry.toLongLong(&ok);
        if (!ok) {
            continue;
        }
        const QByteArray stat = readSmallFile(QStringLiteral("/proc/%1/stat").arg(id));
        // For "7 (a) b) S 1 ..." the last parenthesis is the one before " S". Skipping two
        // characters leaves the state as field 0 and the parent as field 1.
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0) {
            continue;
        }
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() < 2) {
            continue;
        }
        children[fields[1].toLongLong()].append(id);
    }
    QList<qint64> tree{pid};
    // Breadth first; every process is visited once since each has one parent.
    for (qsizetype i = 0; i < tree.size(); ++i) {
        // The list grows while it is walked, hence the index. With 10 the parent of 11 and 12, and
        // 11 the parent of 13, the result is 10, 11, 12, 13.
        tree += children.value(tree[i]);
    }
    return tree;
}

// Here `error` must not be null, since some failures write to it directly.
std::optional<CgroupExclusion> CoreCgroup::enter(QString* error) {
    const auto mount =
        CgroupLayout::cgroup2Mount(readSmallFile(QStringLiteral("/proc/self/mountinfo")), error);
    if (!mount) {
        return std::nullopt;
    }
    const auto current = CgroupLayout::processCgroup(
        readSmallFile(QStringLiteral("/proc/%1/cgroup").arg(appPid_)), error);
    if (!current) {
        return std::nullopt;
    }
    const QString wanted = CgroupLayout::coreCgroup(*current, appPid_);
    const auto place = CgroupLayout::place(*mount, wanted, error);
    if (!place) {
        return std::nullopt;
    }
    // Succeeds too when the directory already exists, as it does when the app is still in a cgroup
    // from an earlier helper.
    if (!QDir().mkpath(place->directory)) {
        *error = QStringLiteral("cannot make the cgroup %1").arg(place->directory);
        return std::nullopt;
    }
    // Stored before the first move, so that `leave` can undo a move that failed halfway.
    directory_ = place->directory;
    parent_ = QFileInfo(place->directory).path();
    // The app comes first in the tree, so children it starts during the loop are born in the new
    // cgroup even though the list lacks them.
    for (const qint64 pid : processTree(appPid_)) {
        const QString failure = moveInto(directory_, pid);
        if (!failure.isEmpty()) {
            *error = QStringLiteral("cannot move process %1 into the cgroup %2: %3")
                         .arg(pid)
                         .arg(directory_, failure);
            return std::nullopt;
        }
    }
    return place->nftName;
}

void CoreCgroup::removeStale() {
    const auto mount =
        CgroupLayout::cgroup2Mount(readSmallFile(QStringLiteral("/proc/self/mountinfo")), nullptr);
    const auto current = CgroupLayout::processCgroup(
        readSmallFile(QStringLiteral("/proc/%1/cgroup").arg(appPid_)), nullptr);
    if (!mount || !current) {
        return;
    }
    // The app's own cgroup, or the one above it when the app is in one of
    // ours already.
    QString home = *current;
    if (home.section(QLatin1Char('/'), -1) == CgroupLayout::childName(appPid_)) {
        home = QFileInfo(home).path();
    }
    // The "/x" is a placeholder that is never created. The `place` method refuses a cgroup with an
    // empty nft name, which the root can have, so a child is resolved and its parent directory
    // taken.
    const auto place = CgroupLayout::place(
        *mount, home == QLatin1String("/") ? QStringLiteral("/x") : home + QStringLiteral("/x"),
        nullptr);
    if (!place) {
        return;
    }
    QDir directory(QFileInfo(place->directory).path());
    const auto entries =
        directory.entryList({QStringLiteral("velqor-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const qint64 pid = entry.mid(7).toLongLong(&ok);
        // Signal 0 only tests whether the process exists. Success or EPERM means that it does, so
        // its cgroup stays; only ESRCH allows removal.
        if (ok && pid != appPid_ && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            directory.rmdir(entry);
        }
    }
}

void CoreCgroup::leave() {
    if (directory_.isEmpty()) {
        return;
    }
    // The text after the last line break is empty, fails the number conversion and is skipped.
    const QByteArray members = readSmallFile(directory_ + QStringLiteral("/cgroup.procs"));
    for (const QByteArray& line : members.split('\n')) {
        bool ok = false;
        const qint64 pid = line.trimmed().toLongLong(&ok);
        if (ok) {
            moveInto(parent_, pid);
        }
    }
    // The kernel refuses to remove a cgroup that still has living members, so a process that could
    // not be moved keeps it in place.
    QDir().rmdir(directory_);
    // Makes a second call do nothing.
    directory_.clear();
}

}  // namespace velqor::helper
