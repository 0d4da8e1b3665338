/*
 * Writes a file by filling a temporary one beside it and renaming it into place, and clears
 * temporary files that interrupted writes left. In `write` the order is what counts: content,
 * flush to disk, permissions, rename, then the directory. An error up to the rename returns with
 * the old file untouched. `removeLeftovers` recognises its files mainly by name, so it must not
 * run while a write of the same path is under way.
 */
#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velqor::platform {

namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Makes a completed rename survive a power cut: the directory entry is
// flushed too. Best effort.
void syncDirectory(const QString& directory) {
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

tl::expected<void, QString> AtomicFile::write(const QString& path, const QByteArray& bytes,
                                              QFileDevice::Permissions permissions) {
    // Same directory means same file system, which the rename below needs.
    QTemporaryFile temporary(path + QStringLiteral(".tmp-XXXXXX"));
    temporary.setAutoRemove(true);
    if (!temporary.open()) {
        return tl::unexpected(
            QStringLiteral("could not write [%1]: %2").arg(path, temporary.errorString()));
    }
    // `flush` empties Qt's buffer into the system; the `fsync` below covers only what has got that
    // far.
    if (temporary.write(bytes) != bytes.size() || !temporary.flush()) {
        return tl::unexpected(
            QStringLiteral("could not write [%1]: %2").arg(path, temporary.errorString()));
    }
    if (::fsync(temporary.handle()) != 0) {
        return tl::unexpected(
            QStringLiteral("could not write [%1]: %2").arg(path, systemError(errno)));
    }
    // Set before the rename, so the new content never appears under `path` with other permissions.
    if (!temporary.setPermissions(permissions)) {
        return tl::unexpected(
            QStringLiteral("could not write [%1]: %2").arg(path, temporary.errorString()));
    }
    // rename(2) replaces the file in one step; QFile::rename would refuse an
    // existing target.
    if (::rename(QFile::encodeName(temporary.fileName()).constData(),
                 QFile::encodeName(path).constData()) != 0) {
        return tl::unexpected(
            QStringLiteral("could not write [%1]: %2").arg(path, systemError(errno)));
    }
    // Not switched off earlier, so that each failed return above lets the destructor delete the
    // temporary file.
    temporary.setAutoRemove(false);  // it is the file now
    syncDirectory(QFileInfo(path).absolutePath());
    return {};
}

QStringList AtomicFile::removeLeftovers(const QString& path) {
    const QFileInfo file(path);
    const QString base = QRegularExpression::escape(file.fileName());
    static const QString ownPattern = QStringLiteral("^%1\\.tmp-[A-Za-z0-9]{6}$");
    // For `a.json` this matches `a.json.x1Y2z3` but also `a.json.backup`, whose ending happens to
    // have six letters; hence the look at the content below.
    static const QString savePattern = QStringLiteral("^%1\\.[A-Za-z0-9]{6}$");
    const QRegularExpression own(ownPattern.arg(base));
    const QRegularExpression saved(savePattern.arg(base));
    QStringList removed;
    const QDir directory = file.absoluteDir();
    const auto entries = directory.entryList({file.fileName() + QStringLiteral(".*")},
                                             QDir::Files | QDir::Hidden | QDir::System);
    for (const auto& name : entries) {
        bool leftover = own.match(name).hasMatch();
        if (!leftover && saved.match(name).hasMatch()) {
            // QSaveFile's pattern could also be a name someone chose: only a
            // file that holds a JSON document, or nothing, is taken for one.
            QFile candidate(directory.filePath(name));
            if (candidate.open(QIODevice::ReadOnly)) {
                // Only the first 64 bytes count: a file starting with `[` or other text is kept,
                // as is one that cannot be opened.
                const QByteArray start = candidate.read(64).trimmed();
                leftover = start.isEmpty() || start.startsWith('{');
            }
        }
        if (leftover && QFile::remove(directory.filePath(name))) {
            removed << name;
        }
    }
    return removed;
}

}  // namespace velqor::platform
