#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <tl/expected.hpp>

namespace velqor::platform {

// Replaces a file's content in one step: the bytes go to a temporary file
// beside it ("<file>.tmp-XXXXXX", created for the owner only), are flushed
// to the disk, and the temporary file is renamed over the file. A kill at
// any moment leaves either the old or the new content, never a mix; what it
// may leave is the temporary file, which `removeLeftovers` clears.
class AtomicFile {
  public:
    static constexpr QFileDevice::Permissions kOwnerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    // Writes `bytes` to `path` (its directory must exist) with `permissions`.
    // The error text names the file and the system's reason.
    static tl::expected<void, QString> write(const QString& path, const QByteArray& bytes,
                                             QFileDevice::Permissions permissions = kOwnerOnly);

    // Removes the temporary files that writes of `path` cut short left
    // beside it, and those that QSaveFile left ("<file>.XXXXXX") when they
    // hold a JSON document or nothing; answers the names removed.
    static QStringList removeLeftovers(const QString& path);
};

}  // namespace velqor::platform
