#pragma once

#include <mutex>
#include <string>

#include "tvcore.pb.h"

namespace velqor::proxycore {

// The core's log file, `box.log` in the working directory: one line per
// record, appended, "<UTC time> <LEVEL> <message>". Never holds secrets: the
// engine logs names and outcomes, never option values or credentials.
class BoxLog {
  public:
    void setWorkingDir(const std::string& workingDir);
    std::string path() const;
    void append(const tvcore::LogMessage& record);

  private:
    mutable std::mutex mutex_;
    std::string workingDir_;
};

}  // namespace velqor::proxycore
