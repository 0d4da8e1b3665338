#pragma once

#include <memory>

#include "core/analytics/ErrorReporter.h"
#include "core/analytics/ReportEvent.h"

namespace velqor {

class ReportingHub;

// Sends an error as an event through the reporting hub, while reporting is
// switched on; the hub's send filter (and with it the anonymous user) applies
// as to every other event. With reporting off nothing is sent.
class HubErrorReporter : public ErrorReporter {
  public:
    explicit HubErrorReporter(std::shared_ptr<ReportingHub> hub);

    void captureException(const AnyError& error) override;

    // The event an error is sent as: level error, the error as its throwable
    // and its text as the message, with the error's stack trace or the
    // caller's.
    static ReportEvent eventOf(const AnyError& error);

  private:
    std::shared_ptr<ReportingHub> hub_;
};

}  // namespace velqor
