/*
 * Describes profile_entries at version 2, the shape DbMigration::from1To2 rebuilds the table into;
 * it is built once and then shared.
 */
#include "core/db/migration/Schema2.h"

#include "core/db/migration/SnapshotColumns.h"

namespace velqor {

const TableSchema& Schema2::profileEntries() {
    static const TableSchema value{QStringLiteral("profile_entries"),
                                   snapshot::profileColumnsSince2(),
                                   {QStringLiteral("id")},
                                   {}};
    return value;
}

}  // namespace velqor
