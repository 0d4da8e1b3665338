/*
 * Creates directories and narrows permissions to the owner, reporting the first step that fails as
 * text.
 */
#include "features/profile/data/PrivateFiles.h"

#include <QDir>
#include <QFile>

namespace velqor {

tl::expected<void, QString> PrivateFiles::ensureDirectory(const QString& path) {
    if (!QDir().mkpath(path)) {
        return tl::make_unexpected(QStringLiteral("cannot create directory %1").arg(path));
    }
    // Runs for an existing directory too, as mkpath also succeeds then. Only path itself is
    // restricted; parents that mkpath created keep their default permissions.
    if (!QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        return tl::make_unexpected(QStringLiteral("cannot restrict directory %1").arg(path));
    }
    return {};
}

tl::expected<void, QString> PrivateFiles::restrictFile(const QString& path) {
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return tl::make_unexpected(QStringLiteral("cannot restrict file %1").arg(path));
    }
    return {};
}

}  // namespace velqor
