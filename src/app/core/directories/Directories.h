#pragma once

#include <QString>

namespace velqor {

// The application's directories. On Linux the base and working directory are
// one: $XDG_DATA_HOME/Velqor (default ~/.local/share/Velqor), holding app.log,
// box.log, configs/ and db.sqlite.
struct Directories {
    QString baseDir;
    QString tempDir;
    QString workingDir;

    friend bool operator==(const Directories&, const Directories&) = default;
};

}  // namespace velqor
