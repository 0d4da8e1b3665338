/*
 * Picks the folder for the hand-off socket and appends the fixed socket name. An unset, relative
 * or missing runtime folder leads to the per-user temp folder, for example "velqor-1000" for user
 * 1000.
 */
#include "platform/links/HandOffSocketPath.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cerrno>

namespace velqor::platform {

std::optional<QString> HandOffSocketPath::resolve() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder;
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists()) {
        folder = runtime;
    } else {
        auto fallback = privateTempFolder(QDir::tempPath(), static_cast<quint32>(::geteuid()));
        if (!fallback) {
            return std::nullopt;
        }
        folder = *fallback;
    }
    return QDir(folder).filePath(QString::fromLatin1(socketName));
}

std::optional<QString> HandOffSocketPath::privateTempFolder(const QString& tempDir,
                                                            quint32 userId) {
    const QString folder = QDir(tempDir).filePath(QStringLiteral("velqor-%1").arg(userId));
    const QByteArray native = QFile::encodeName(folder);
    // An existing entry is no failure yet; the checks below decide whether it can be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return std::nullopt;
    }
    struct stat info {};
    // `lstat` does not follow a symbolic link, so a link fails the directory test even when it
    // points to a directory.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != static_cast<uid_t>(userId)) {
        return std::nullopt;
    }
    // Covers a folder that already existed with, say, 0755, and a umask that took owner bits from
    // the new one.
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        return std::nullopt;
    }
    return folder;
}

}  // namespace velqor::platform
