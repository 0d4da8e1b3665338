#pragma once

#include <vector>

#include "core/logger/LogPrinter.h"

namespace velqor::testing {

// Keeps every record it receives.
class RecordingLogPrinter : public LogPrinter {
  public:
    void onLog(const LogRecord& record) override { records.push_back(record); }

    std::vector<LogRecord> records;
};

}  // namespace velqor::testing
