#pragma once

#include "core/db/TableSchema.h"

namespace velqor {

// The tables as they were at schema version 2.
class Schema2 {
  public:
    // 13 columns, PRIMARY KEY (id).
    static const TableSchema& profileEntries();
};

}  // namespace velqor
