#pragma once

#include <optional>

#include "core/logger/LogRecord.h"

namespace velqor {

// What the reporting filters may look at beside an event or a breadcrumb:
// the log record it was made from.
struct ReportHint {
    std::optional<LogRecord> record;
};

}  // namespace velqor
