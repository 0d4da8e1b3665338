/*
 * Turns log records into events and breadcrumbs for the reporting hub. onLog() filters a record
 * and, if it comes from another thread, queues it to the application's thread; there send() starts
 * report(), which compares the record's level with two separate thresholds. The hub is held weakly
 * and set by registerWith(), so records are dropped before that and after the hub is gone. Nothing
 * waits for the sending, so the code that logged never learns its outcome.
 */
#include "core/analytics/ErrorReportingLogSink.h"

#include <QCoreApplication>
#include <QThread>

#include "core/analytics/ReportFilters.h"
#include "core/analytics/ReportingHub.h"
#include "core/async/FireAndForget.h"

namespace velqor {

namespace {
// The threshold itself is included: with a threshold of warning, a warning passes and an info
// record does not. A record whose own level is off never passes, however the levels compare.
bool reaches(LoggerLevel level, LoggerLevel threshold) {
    return level != LoggerLevel::off && level >= threshold;
}

// The parameters are taken by value because the coroutine can go on after its caller has returned;
// a reference to the record could dangle after the first wait.
QCoro::Task<void> report(std::shared_ptr<ReportingHub> hub, LogRecord record,
                         LoggerLevel eventThreshold, LoggerLevel breadcrumbThreshold) {
    const ReportHint hint{record};
    if (reaches(record.level, eventThreshold)) {
        co_await hub->captureEvent(ErrorReportingLogSink::eventOf(record), hint);
    }
    // Comes after the event, so a record that makes both is not listed as a breadcrumb in its own
    // event. If sending the event throws, the breadcrumb is not added.
    if (reaches(record.level, breadcrumbThreshold)) {
        hub->addBreadcrumb(ErrorReportingLogSink::breadcrumbOf(record), hint);
    }
}

void send(std::shared_ptr<ReportingHub> hub, const LogRecord& record, LoggerLevel eventThreshold,
          LoggerLevel breadcrumbThreshold) {
    if (hub) {
        fireAndForget(report(std::move(hub), record, eventThreshold, breadcrumbThreshold),
                      "error reporting");
    }
}
}  // namespace

void ErrorReportingLogSink::onLog(const LogRecord& record) {
    if (!ReportFilters::canLogEvent(record.error)) {
        return;
    }
    // Without an application object there is no thread to move to, and the record is handled where
    // it was logged.
    auto* app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() != app->thread()) {
        // The hub and the client live on the UI thread.
        QMetaObject::invokeMethod(
            app,
            [hub = hub_, record, events = eventThreshold, crumbs = breadcrumbThreshold] {
                // The hub is locked only when the queued call runs. If it was destroyed in
                // between, the result is null and send() drops the record.
                send(hub.lock(), record, events, crumbs);
            },
            Qt::QueuedConnection);
        return;
    }
    send(hub_.lock(), record, eventThreshold, breadcrumbThreshold);
}

QString ErrorReportingLogSink::integrationName() const {
    return QString::fromLatin1(name);
}

void ErrorReportingLogSink::registerWith(const std::shared_ptr<ReportingHub>& hub,
                                         ReportingOptions& options) {
    // Kept as a weak reference: the hub receives this sink through its options, and a strong one
    // back could keep both alive forever.
    hub_ = hub;
    options.client.integrations.append(integrationName());
}

ReportEvent ErrorReportingLogSink::eventOf(const LogRecord& record) {
    ReportEvent event;
    event.throwable = record.error;
    event.timestamp = record.time;
    event.logger = record.loggerName;
    event.level = reportLevelOf(record.level);
    event.message = record.message;
    event.stackTrace = record.stackTrace.value_or(QString());
    event.extra["LogRecord.sequenceNumber"] = record.sequenceNumber;
    return event;
}

ReportBreadcrumb ErrorReportingLogSink::breadcrumbOf(const LogRecord& record) {
    ReportBreadcrumb crumb;
    crumb.message = record.message;
    crumb.category = QStringLiteral("log");
    crumb.type = QStringLiteral("debug");
    // A level may have no reporting counterpart. The event passes that on as it is, while the
    // breadcrumb falls back to info.
    crumb.level = reportLevelOf(record.level).value_or(ReportLevel::info);
    crumb.timestamp = record.time;
    // The error and stack trace entries exist only when the record has them, unlike the logger
    // name and the sequence number.
    if (record.error) {
        crumb.data["LogRecord.error"] = record.error->text.toStdString();
    }
    if (record.stackTrace) {
        crumb.data["LogRecord.stackTrace"] = record.stackTrace->toStdString();
    }
    crumb.data["LogRecord.loggerName"] = record.loggerName.toStdString();
    crumb.data["LogRecord.sequenceNumber"] = record.sequenceNumber;
    return crumb;
}

}  // namespace velqor
