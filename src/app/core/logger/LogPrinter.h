#pragma once

#include "core/logger/LogRecord.h"

namespace velqor {

// Receives every record that passes the root threshold.
class LogPrinter {
  public:
    virtual ~LogPrinter() = default;
    virtual void onLog(const LogRecord& record) = 0;
};

}  // namespace velqor
