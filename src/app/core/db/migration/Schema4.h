#pragma once

#include "core/db/TableSchema.h"

namespace velqor {

// The tables as they were at schema version 4.
class Schema4 {
  public:
    // The 13 columns of version 2, then test_url (TEXT, NULL).
    static const TableSchema& profileEntries();
    static const TableSchema& geoAssetEntries();
};

}  // namespace velqor
