#pragma once

#include <QDir>
#include <memory>

#include "core/db/Db.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/state/Provider.h"

namespace velqor {

// The toast that tells the user where an unreadable database file was kept.
inline QString damagedDatabaseToast(const QString& keptFile) {
    return QStringLiteral(
               "Your profiles could not be read, so a new, empty list was started. The old "
               "file is kept at %1")
        .arg(keptFile);
}

// The application's database: one Db over "<working directory>/db.sqlite",
// SQLite's temporary files in the temporary directory. Built on first use
// once the directories are loaded (failing before), kept for the whole process.
// A damaged file moved aside on opening is announced with an error toast.
inline const Provider<std::shared_ptr<Db>> dbProvider{
    "dbProvider", [](Ref ref) -> std::shared_ptr<Db> {
        const auto directories = requireDirectories(ref);
        auto db =
            std::make_shared<Db>(QDir(directories.workingDir).filePath(QStringLiteral("db.sqlite")),
                                 directories.tempDir);
        std::weak_ptr<InAppNotificationController> toasts =
            ref.read(inAppNotificationControllerProvider);
        QObject::connect(db.get(), &Db::damagedFileKept, db.get(),
                         [toasts](const QString& keptFile) {
                             if (auto controller = toasts.lock()) {
                                 controller->showErrorToast(damagedDatabaseToast(keptFile));
                             }
                         });
        return db;
    }};

}  // namespace velqor
