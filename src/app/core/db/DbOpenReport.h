#pragma once

#include <QString>
#include <optional>

#include "core/db/DbError.h"

namespace velqor {

// What one attempt to open the database file has to tell the user or the
// log: a damaged file that was moved aside before a new one was started, and
// why opening failed when it did.
struct DbOpenReport {
    // Where the damaged file now is ("<file>.damaged-<time>"), empty when
    // nothing was moved.
    QString keptFile;
    // Why the file was judged damaged (SQLite's own words).
    QString damage;
    // Why opening failed; none when the database is open now.
    std::optional<DbError> failure;
};

}  // namespace velqor
