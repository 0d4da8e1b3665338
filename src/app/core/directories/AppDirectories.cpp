/*
 * Finds the directories the application works in and prepares them. load takes the platform's data
 * location as both base and working directory, creates it when needed, sets its permissions and
 * returns the first error it meets. getDatabaseDirectory only looks up the same path, so a caller
 * that needs the directory on disk must have it created first, as load does.
 */
#include "core/directories/AppDirectories.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace velqor {

namespace {
AnyError failure(QString text) {
    AnyError error;
    error.text = std::move(text);
    return error;
}

tl::expected<QString, AnyError> applicationSupportDirectory() {
    const auto path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty()) {
        return tl::unexpected(failure(QStringLiteral("the application data directory is unknown")));
    }
    return path;
}

// Made when missing, and for the owner only: it holds the profiles with
// their proxy credentials, the database and the logs.
tl::expected<void, AnyError> ensureDirectory(const QString& path) {
    // mkpath makes missing parent directories too, and is skipped when the directory is already
    // there.
    if (!QDir(path).exists() && !QDir().mkpath(path)) {
        return tl::unexpected(failure(QStringLiteral("cannot create directory [%1]").arg(path)));
    }
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return {};
}
}  // namespace

tl::expected<Directories, AnyError> AppDirectories::load() {
    const auto base = applicationSupportDirectory();
    if (!base) {
        return tl::unexpected(base.error());
    }
    Directories directories{
        .baseDir = *base,
        .tempDir = QDir::tempPath(),
        .workingDir = *base,
    };
    // Both paths are equal here, so the second pass finds the directory made and just sets the
    // permissions again.
    for (const auto& path : {directories.baseDir, directories.workingDir}) {
        if (auto made = ensureDirectory(path); !made) {
            return tl::unexpected(made.error());
        }
    }
    return directories;
}

tl::expected<QString, AnyError> AppDirectories::getDatabaseDirectory() {
    return applicationSupportDirectory();
}

}  // namespace velqor
