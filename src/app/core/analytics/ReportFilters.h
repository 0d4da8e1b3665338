#pragma once

#include <optional>

#include "core/analytics/ReportEvent.h"
#include "core/analytics/ReportHint.h"
#include "core/error/AnyError.h"

namespace velqor {

// What error reporting keeps out: expected failures and network trouble.
class ReportFilters {
  public:
    // Whether an event about `error` may be sent, in this order: an
    // unexpected failure is judged by the error it wraps (none: may); errors of the
    // HTTP client and the HTTP layer, socket errors, account-service errors
    // without a status, TLS errors, expected failures and expected measured
    // failures may not; anything else, and no error at all, may.
    static bool canSendEvent(const std::optional<AnyError>& error);
    // Whether a record with `error` reaches the reporting client at all: an
    // expected measured failure does (as a breadcrumb; its event is then
    // dropped before sending); anything else as canSendEvent.
    static bool canLogEvent(const std::optional<AnyError>& error);
    // Runs before every event is sent: none (dropped) when its error may not
    // be sent, otherwise the event with an anonymous user.
    static std::optional<ReportEvent> reportBeforeSend(ReportEvent event, const ReportHint& hint);
};

}  // namespace velqor
