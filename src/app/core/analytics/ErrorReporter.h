#pragma once

#include "core/error/AnyError.h"

namespace velqor {

// Sends an error event to the error-reporting service. This base sends
// nothing; errorReporterProvider gives the one over the reporting hub.
class ErrorReporter {
  public:
    virtual ~ErrorReporter() = default;
    virtual void captureException(const AnyError& error) { (void)error; }
};

}  // namespace velqor
