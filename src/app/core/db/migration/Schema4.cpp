/*
 * Describes the tables at version 4, which differs from version 3 by one column.
 */
#include "core/db/migration/Schema4.h"

#include "core/db/migration/Schema3.h"
#include "core/db/migration/SnapshotColumns.h"

namespace velqor {

const TableSchema& Schema4::profileEntries() {
    static const TableSchema value = [] {
        TableSchema s{QStringLiteral("profile_entries"),
                      snapshot::profileColumnsSince2(),
                      {QStringLiteral("id")},
                      {}};
        // Placed last, where ALTER TABLE adds it, so the order matches an upgraded file.
        // DbMigration::from3To4 takes the column's definition from this entry.
        s.columns.push_back(snapshot::text("test_url", true));
        return s;
    }();
    return value;
}

const TableSchema& Schema4::geoAssetEntries() {
    // Unchanged since version 3.
    return Schema3::geoAssetEntries();
}

}  // namespace velqor
