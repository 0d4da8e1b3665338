/*
 * Describes the tables at version 5, from which DbMigration::from4To5 takes the columns it adds
 * and the app_proxy_entries table it creates.
 */
#include "core/db/migration/Schema5.h"

#include "core/db/migration/SnapshotColumns.h"

namespace velqor {

const TableSchema& Schema5::profileEntries() {
    static const TableSchema value = [] {
        TableSchema s{QStringLiteral("profile_entries"),
                      snapshot::profileColumnsSince2(),
                      {QStringLiteral("id")},
                      {}};
        // These columns allow NULL, so ALTER TABLE can add them to a table with rows without
        // needing a default.
        s.columns.push_back(snapshot::text("populated_headers", true));
        s.columns.push_back(snapshot::text("profile_override", true));
        s.columns.push_back(snapshot::text("user_override", true));
        return s;
    }();
    return value;
}

const TableSchema& Schema5::appProxyEntries() {
    using namespace snapshot;
    // The key spans both columns, so one package may have a row under each mode, but not two under
    // the same one.
    static const TableSchema value{
        QStringLiteral("app_proxy_entries"),
        {text("mode", false), text("pkg_name", false),
         DbColumn{
             QStringLiteral("flags"), QStringLiteral("INTEGER"), false, QStringLiteral("0"), {}}},
        {QStringLiteral("mode"), QStringLiteral("pkg_name")},
        {}};
    return value;
}

}  // namespace velqor
