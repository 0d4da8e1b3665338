#pragma once

#include <QString>
#include <tl/expected.hpp>
#include <vector>

#include "core/db/DbError.h"
#include "core/db/DbRow.h"
#include "core/db/TableSchema.h"
#include "core/db/tables/ProfileEntriesCompanion.h"
#include "core/db/tables/ProfileEntry.h"

namespace velqor {

// The description of profile_entries: columns, primary key, row mapping and
// the integrity check run before a companion is written.
class ProfileEntriesTable {
  public:
    static const QString& name();
    static const TableSchema& schema();

    // Reads a row by column name; with a prefix the columns are looked up as
    // "<prefix>.<column>" (joined selects).
    static tl::expected<ProfileEntry, DbError> map(const DbRow& row, const QString& prefix = {});
    static tl::expected<std::vector<ProfileEntry>, DbError> mapAll(const std::vector<DbRow>& rows,
                                                                   const QString& prefix = {});

    // On insert id, type, active, name and last_update must be present; a
    // present name must have at least one character.
    static tl::expected<void, DbError> validate(const ProfileEntriesCompanion& companion,
                                                bool inserting);
};

}  // namespace velqor
