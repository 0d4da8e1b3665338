#pragma once

#include "core/db/TableSchema.h"

namespace velqor {

// The tables as they were at schema version 3.
class Schema3 {
  public:
    static const TableSchema& profileEntries();
    // id, type, active, name, provider_name, version, last_check;
    // PRIMARY KEY (id), UNIQUE (name, provider_name).
    static const TableSchema& geoAssetEntries();
};

}  // namespace velqor
