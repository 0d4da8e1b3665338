#pragma once

#include <QStringList>
#include <optional>

#include "core/db/DbInsertable.h"

namespace velqor {

// The conflict clause of an insert: INSERT ... ON CONFLICT (<target>) DO
// UPDATE SET <update>. The update part may refer to the proposed row under
// the alias "excluded" and to the stored one under the table's name.
struct DbUpsert {
    // Conflict target columns; empty means the table's primary key.
    QStringList target;
    // What to set on conflict; absent means every inserted column takes the
    // proposed value (excluded.<column>).
    std::optional<DbInsertable> update;
};

}  // namespace velqor
