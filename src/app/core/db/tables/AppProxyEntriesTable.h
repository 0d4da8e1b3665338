#pragma once

#include <QString>
#include <tl/expected.hpp>
#include <vector>

#include "core/db/DbError.h"
#include "core/db/DbRow.h"
#include "core/db/TableSchema.h"
#include "core/db/tables/AppProxyEntriesCompanion.h"
#include "core/db/tables/AppProxyEntry.h"

namespace velqor {

// The description of app_proxy_entries: columns, primary key (mode,
// pkg_name), row mapping and the integrity check.
class AppProxyEntriesTable {
  public:
    static const QString& name();
    static const TableSchema& schema();

    // Reads a row by column name, "<prefix>.<column>" with a prefix.
    static tl::expected<AppProxyEntry, DbError> map(const DbRow& row, const QString& prefix = {});
    static tl::expected<std::vector<AppProxyEntry>, DbError> mapAll(const std::vector<DbRow>& rows,
                                                                    const QString& prefix = {});

    // On insert mode and pkg_name must be present.
    static tl::expected<void, DbError> validate(const AppProxyEntriesCompanion& companion,
                                                bool inserting);
};

}  // namespace velqor
