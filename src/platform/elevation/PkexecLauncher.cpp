/*
 * Checks who could change a program, then runs the command through pkexec. `launch` first asks
 * `isProtectedExecutable`, which tests the file itself and then walks up both its given and its
 * resolved path; when one test fails, no process is started.
 */
#include "platform/elevation/PkexecLauncher.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "platform/process/ProcessRunner.h"

namespace velqor::platform {

namespace {

bool rootOnly(const struct stat& info) {
    // Mode 0644 owned by root passes, while 0664 fails on the group write bit.
    return info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Every directory above `path`, from its parent up to "/", must be a
// directory only root can change. With `followLinks` false a component that
// is a symbolic link counts by its owner alone (its own mode bits mean
// nothing); it sits in a directory checked the same way.
bool ancestorsProtected(const QString& path, bool followLinks) {
    // `path` must be absolute, as the walk succeeds only on reaching `/`: for `/usr/bin/tool` it
    // checks `/usr/bin`, `/usr` and `/`.
    QString dir = QFileInfo(path).path();
    while (true) {
        const QByteArray native = QFile::encodeName(dir);
        struct stat info {};
        const int rc =
            followLinks ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info);
        if (rc != 0) {
            return false;
        }
        if (S_ISLNK(info.st_mode)) {
            if (info.st_uid != 0) {
                return false;
            }
        } else if (!S_ISDIR(info.st_mode) || !rootOnly(info)) {
            return false;
        }
        // Compared after the checks so that `/` is tested too; its parent is `/` again, so without
        // this the loop would not end.
        if (dir == QLatin1String("/")) {
            return true;
        }
        dir = QFileInfo(dir).path();
    }
}

}  // namespace

PkexecLauncher::PkexecLauncher(QString pkexecProgram) : program_(std::move(pkexecProgram)) {}

QStringList PkexecLauncher::arguments(const QString& command) {
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), command};
}

bool PkexecLauncher::isProtectedExecutable(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        return false;
    }
    const QString given = QDir::cleanPath(path);
    const QString resolved = QFileInfo(given).canonicalFilePath();
    if (resolved.isEmpty()) {
        return false;
    }
    struct stat link {};
    if (::lstat(QFile::encodeName(given).constData(), &link) != 0 ||
        (S_ISLNK(link.st_mode) && link.st_uid != 0)) {
        return false;
    }
    struct stat file {};
    if (::stat(QFile::encodeName(resolved).constData(), &file) != 0 || !S_ISREG(file.st_mode) ||
        !rootOnly(file)) {
        return false;
    }
    // Both routes matter: whoever can change a directory on the given path could swap the link,
    // and on the resolved path the target.
    return ancestorsProtected(given, false) && ancestorsProtected(resolved, true);
}

QCoro::Task<bool> PkexecLauncher::launch(QString executable, QString command) {
    if (!isProtectedExecutable(executable)) {
        std::fprintf(stderr,
                     "elevated launch: refusing %s: it must be owned by root and writable by "
                     "neither group nor others, as must every directory above it\n",
                     qPrintable(executable));
        co_return false;
    }
    // Copied so that the running command does not depend on the launcher's member while the prompt
    // is open.
    const auto program = program_;
    const auto exitCode = co_await ProcessRunner::run(program, arguments(command));
    co_return exitCode == 0;
}

}  // namespace velqor::platform
