#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

#include "platform/reporting/ErrorReportingOptions.h"

namespace velqor::platform {

// The client of the outside error-reporting service. The application makes
// events and breadcrumbs (JSON objects) and decides what may be sent; the
// client keeps the recent breadcrumbs, attaches them to each event and sends
// the events in the background. What the service does with them is not
// reported back.
//
// The client never writes to the application's log (its own records would
// come back to it as events).
class ErrorReportingClient {
  public:
    virtual ~ErrorReportingClient() = default;

    // Starts reporting with `options` (a running client is restarted). Fails,
    // with a text that holds no part of the address, when the address is not
    // empty and not a valid reporting address.
    virtual QCoro::Task<tl::expected<void, QString>> init(ErrorReportingOptions options) = 0;
    // Stops reporting and forgets the breadcrumbs.
    virtual QCoro::Task<tl::expected<void, QString>> close() = 0;
    // Whether init succeeded with an address and close has not run since.
    virtual bool isEnabled() const = 0;

    // Queues `event` with the breadcrumbs added so far; completes once it is
    // queued (not sent). Gives the event's id, empty when nothing is queued
    // (not enabled).
    virtual QCoro::Task<QString> captureEvent(nlohmann::ordered_json event) = 0;
    // Keeps `breadcrumb` for the events captured after it (the most recent
    // 100 are kept).
    virtual void addBreadcrumb(nlohmann::ordered_json breadcrumb) = 0;
};

}  // namespace velqor::platform
