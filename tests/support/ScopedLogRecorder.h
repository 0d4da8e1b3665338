#pragma once

#include <QStringList>
#include <memory>

#include "core/logger/LogRoot.h"
#include "core/logger/LoggerController.h"
#include "support/RecordingLogPrinter.h"

namespace velqor::testing {

// Records every log record (all levels) while it lives, then returns logging
// to the console-only start. Header-only: for app tests.
class ScopedLogRecorder {
  public:
    ScopedLogRecorder() { LogRoot::configure(LoggerLevel::all, printer); }
    ~ScopedLogRecorder() { LoggerController::preInit(); }
    ScopedLogRecorder(const ScopedLogRecorder&) = delete;
    ScopedLogRecorder& operator=(const ScopedLogRecorder&) = delete;

    const std::vector<LogRecord>& records() const { return printer->records; }

    // The messages of one logger, in order.
    QStringList messages(const QString& loggerName) const {
        QStringList result;
        for (const auto& record : printer->records) {
            if (record.loggerName == loggerName) {
                result << record.message;
            }
        }
        return result;
    }

    // The first record of `loggerName` whose message is `message`, or null.
    const LogRecord* find(const QString& loggerName, const QString& message) const {
        for (const auto& record : printer->records) {
            if (record.loggerName == loggerName && record.message == message) {
                return &record;
            }
        }
        return nullptr;
    }

    std::shared_ptr<RecordingLogPrinter> printer = std::make_shared<RecordingLogPrinter>();
};

}  // namespace velqor::testing
