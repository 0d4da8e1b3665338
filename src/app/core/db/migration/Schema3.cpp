/*
 * Describes the tables at version 3, where profile_entries keeps its version 2 columns and
 * geo_asset_entries is new; DbMigration::from2To3 creates the latter from here.
 */
#include "core/db/migration/Schema3.h"

#include "core/db/migration/SnapshotColumns.h"

namespace velqor {

const TableSchema& Schema3::profileEntries() {
    static const TableSchema value{QStringLiteral("profile_entries"),
                                   snapshot::profileColumnsSince2(),
                                   {QStringLiteral("id")},
                                   {}};
    return value;
}

const TableSchema& Schema3::geoAssetEntries() {
    using namespace snapshot;
    // The unique pair lets two providers use the same name, but one provider cannot use it twice.
    static const TableSchema value{
        QStringLiteral("geo_asset_entries"),
        {text("id", false), text("type", false), boolean("active"), text("name", false),
         text("provider_name", false), text("version", true), text("last_check", true)},
        {QStringLiteral("id")},
        {{QStringLiteral("name"), QStringLiteral("provider_name")}}};
    return value;
}

}  // namespace velqor
