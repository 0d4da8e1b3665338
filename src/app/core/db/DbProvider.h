#pragma once

#include <QDir>
#include <memory>

#include "core/db/Db.h"
#include "core/directories/AppDirectoriesProvider.h"
#include "core/state/Provider.h"

namespace velqor {

// The application's database: one Db over "<working directory>/db.sqlite",
// SQLite's temporary files in the temporary directory. Built on first use
// once the directories are loaded (failing before), kept for the whole process.
inline const Provider<std::shared_ptr<Db>> dbProvider{
    "dbProvider", [](Ref ref) -> std::shared_ptr<Db> {
        const auto directories = requireDirectories(ref);
        return std::make_shared<Db>(
            QDir(directories.workingDir).filePath(QStringLiteral("db.sqlite")),
            directories.tempDir);
    }};

}  // namespace velqor
