#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/error/AnyError.h"
#include "core/logger/LogPrinter.h"
#include "core/logger/LoggerLevel.h"

namespace velqor {

// The root configuration every named logger writes through: a level threshold
// (records below it are dropped before any printer sees them) and the one
// printer. Until it is first configured, every record goes to the console.
class LogRoot {
  public:
    // Replaces threshold and printer; the previous printer receives no further
    // records.
    static void configure(LoggerLevel threshold, std::shared_ptr<LogPrinter> printer);
    // Keeps the printer, changes the threshold.
    static void setThreshold(LoggerLevel threshold);

    static LoggerLevel threshold();
    static std::shared_ptr<LogPrinter> printer();

    // Makes a record (time, sequence number) and hands it to the printer,
    // unless `level` is below the threshold. Records reach the printer in the
    // order they were made.
    static void publish(LoggerLevel level, const QString& loggerName, const QString& message,
                        const std::optional<AnyError>& error, const QString& stackTrace);
};

}  // namespace velqor
