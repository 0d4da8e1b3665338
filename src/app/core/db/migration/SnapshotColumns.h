/*
 * Builds the column definitions that the Schema2 to Schema5 snapshots share. A change here alters
 * those snapshots together, and with them the SQL of upgrade steps for older files.
 */
#pragma once

#include <QString>
#include <vector>

#include "core/db/DbColumn.h"

// Column builders for the fixed schema snapshots of older versions.
namespace velqor::snapshot {

inline DbColumn text(const char* name, bool nullable) {
    return DbColumn{QString::fromLatin1(name), QStringLiteral("TEXT"), nullable, {}, {}};
}

inline DbColumn integer(const char* name, bool nullable) {
    return DbColumn{QString::fromLatin1(name), QStringLiteral("INTEGER"), nullable, {}, {}};
}

// SQLite has no boolean type, so the value is an integer that cannot be NULL, limited by a check
// such as "active" IN (0, 1).
inline DbColumn boolean(const char* name) {
    const QString n = QString::fromLatin1(name);
    return DbColumn{n,
                    QStringLiteral("INTEGER"),
                    false,
                    {},
                    QLatin1Char('"') + n + QStringLiteral("\" IN (0, 1)")};
}

// The 13 columns profile_entries has had since version 2.
inline std::vector<DbColumn> profileColumnsSince2() {
    // Schema4 and Schema5 append to this list. DbMigration::from1To2 also reads these names,
    // except type, from the version 1 table.
    return {text("id", false),
            text("type", false),
            boolean("active"),
            text("name", false),
            text("url", true),
            text("last_update", false),
            integer("update_interval", true),
            integer("upload", true),
            integer("download", true),
            integer("total", true),
            text("expire", true),
            text("web_page_url", true),
            text("support_url", true)};
}

}  // namespace velqor::snapshot
