#pragma once

#include <memory>

#include "core/analytics/ReportBreadcrumb.h"
#include "core/analytics/ReportEvent.h"
#include "core/analytics/ReportingIntegration.h"
#include "core/logger/LogPrinter.h"
#include "core/logger/LoggerLevel.h"

namespace velqor {

class ReportingHub;

// The log printer that feeds error reporting (registered as "analytics" with
// the LoggerController while reporting is on). For each record whose error
// passes ReportFilters::canLogEvent:
//   - error level: an event, captured (and awaited) first;
//   - info level and above: then a breadcrumb.
// So an error record gives an event followed by a breadcrumb (the event does
// not carry its own breadcrumb); info and warning records give breadcrumbs;
// debug records nothing. Records before the hub registered it are ignored.
class ErrorReportingLogSink : public LogPrinter, public ReportingIntegration {
  public:
    static constexpr auto name = "VelqorLogSink";

    LoggerLevel breadcrumbThreshold = LoggerLevel::info;
    LoggerLevel eventThreshold = LoggerLevel::error;

    void onLog(const LogRecord& record) override;

    QString integrationName() const override;
    void registerWith(const std::shared_ptr<ReportingHub>& hub, ReportingOptions& options) override;
    std::shared_ptr<ReportingHub> hub() const { return hub_.lock(); }

    // The event of a record: its error, time, logger name, mapped level,
    // message and stack trace, with the extra "LogRecord.sequenceNumber".
    static ReportEvent eventOf(const LogRecord& record);
    // The breadcrumb of a record: message, category "log", type "debug", the
    // mapped level (info when none), time, and the data "LogRecord.error",
    // "LogRecord.stackTrace" (each when present), "LogRecord.loggerName" and
    // "LogRecord.sequenceNumber".
    static ReportBreadcrumb breadcrumbOf(const LogRecord& record);

  private:
    std::weak_ptr<ReportingHub> hub_;
};

}  // namespace velqor
