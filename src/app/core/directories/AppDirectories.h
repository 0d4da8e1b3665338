#pragma once

#include <QString>
#include <tl/expected.hpp>

#include "core/directories/Directories.h"
#include "core/error/AnyError.h"

namespace velqor {

// Finds the application's directories and creates the base directory when it
// is missing. Paths follow the XDG variables (XDG_DATA_HOME, TMPDIR), so
// tests and parallel runs never share state.
class AppDirectories {
  public:
    // Base and working directory: QStandardPaths::AppDataLocation (application
    // name "Velqor", no organisation); temporary directory: QDir::tempPath().
    // Fails when the location is unknown or cannot be created.
    static tl::expected<Directories, AnyError> load();

    // Where the database file lives: the base directory (Linux has no separate
    // library directory). Not created here.
    static tl::expected<QString, AnyError> getDatabaseDirectory();
};

}  // namespace velqor
