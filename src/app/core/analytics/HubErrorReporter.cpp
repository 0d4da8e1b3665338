#include "core/analytics/HubErrorReporter.h"

#include <chrono>

#include "core/analytics/ReportingHub.h"
#include "core/async/FireAndForget.h"
#include "core/error/StackTrace.h"

namespace velqor {

HubErrorReporter::HubErrorReporter(std::shared_ptr<ReportingHub> hub) : hub_(std::move(hub)) {}

void HubErrorReporter::captureException(const AnyError& error) {
    // Before the client has started the hub has no send filter: nothing may
    // leave then.
    if (!hub_ || !hub_->isEnabled()) {
        return;
    }
    fireAndForget(hub_->captureEvent(eventOf(error), ReportHint{}), "error report");
}

ReportEvent HubErrorReporter::eventOf(const AnyError& error) {
    ReportEvent event;
    event.throwable = error;
    event.timestamp =
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    event.level = ReportLevel::error;
    event.message = error.text;
    event.stackTrace = StackTrace::of(error);
    return event;
}

}  // namespace velqor
