#pragma once

#include "features/log/model/LogEntity.h"
#include "tavrincore/CoreLogMessage.h"

namespace velqor {

// Turns the core's log records into display records.
class LogParser {
  public:
    // Level by the core's level (TRACE and unknown numbers read as debug); the
    // timestamp in UTC, nanoseconds truncated to microseconds; the message as
    // sent.
    static LogEntity parseLogProto(const CoreLogMessage& record);
};

}  // namespace velqor
