#pragma once

#include "core/db/TableSchema.h"

namespace velqor {

// The tables as they are at schema version 5.
class Schema5 {
  public:
    // The 13 columns of version 2, then populated_headers, profile_override,
    // user_override (TEXT, NULL each).
    static const TableSchema& profileEntries();
    // mode, pkg_name, flags (DEFAULT 0); PRIMARY KEY (mode, pkg_name).
    static const TableSchema& appProxyEntries();
};

}  // namespace velqor
