#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <tl/expected.hpp>

#include "core/analytics/ReportBreadcrumb.h"
#include "core/analytics/ReportEvent.h"
#include "core/analytics/ReportHint.h"
#include "core/analytics/ReportingOptions.h"
#include "core/error/AnyError.h"
#include "platform/reporting/ErrorReportingClient.h"

namespace velqor {

// The application's side of the reporting client: registers the
// integrations, runs the before-send filter on every event, takes
// credentials out of what is sent (ReportScrubber) and hands events and
// breadcrumbs to the platform's client as JSON.
//
// Lives on the UI thread. Never logs: its own records would come back to it.
class ReportingHub : public std::enable_shared_from_this<ReportingHub> {
  public:
    explicit ReportingHub(std::shared_ptr<platform::ErrorReportingClient> client);

    // Registers each integration, then starts the client. A client that does
    // not start is the failure (of kind other).
    QCoro::Task<tl::expected<void, AnyError>> init(ReportingOptions options);
    QCoro::Task<tl::expected<void, AnyError>> close();
    bool isEnabled() const;

    // Runs the before-send filter; a kept event goes to the client. Gives
    // the event's id, empty when the event was dropped or not queued.
    QCoro::Task<QString> captureEvent(ReportEvent event, ReportHint hint);
    void addBreadcrumb(const ReportBreadcrumb& breadcrumb, const ReportHint& hint);

    const std::shared_ptr<platform::ErrorReportingClient>& client() const { return client_; }

  private:
    std::shared_ptr<platform::ErrorReportingClient> client_;
    ReportingOptions::BeforeSend beforeSend_;
};

}  // namespace velqor
