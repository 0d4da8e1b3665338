#include "core/logger/LogRoot.h"

#include <chrono>
#include <mutex>

#include "core/logger/ConsolePrinter.h"

namespace velqor {

namespace {
struct RootState {
    // Recursive: a printer may itself log (the controller does when printers
    // are added or removed from inside a record's handling).
    std::recursive_mutex mutex;
    LoggerLevel threshold = LoggerLevel::all;
    std::shared_ptr<LogPrinter> printer = std::make_shared<ConsolePrinter>();
    std::int64_t nextSequence = 0;
};

RootState& root() {
    // Never destroyed: code running in static destructors may still log.
    static auto* state = new RootState();
    return *state;
}
}  // namespace

void LogRoot::configure(LoggerLevel threshold, std::shared_ptr<LogPrinter> printer) {
    auto& state = root();
    std::lock_guard lock(state.mutex);
    state.threshold = threshold;
    state.printer = std::move(printer);
}

void LogRoot::setThreshold(LoggerLevel threshold) {
    auto& state = root();
    std::lock_guard lock(state.mutex);
    state.threshold = threshold;
}

LoggerLevel LogRoot::threshold() {
    auto& state = root();
    std::lock_guard lock(state.mutex);
    return state.threshold;
}

std::shared_ptr<LogPrinter> LogRoot::printer() {
    auto& state = root();
    std::lock_guard lock(state.mutex);
    return state.printer;
}

void LogRoot::publish(LoggerLevel level, const QString& loggerName, const QString& message,
                      const std::optional<AnyError>& error, const QString& stackTrace) {
    auto& state = root();
    std::lock_guard lock(state.mutex);
    if (level == LoggerLevel::off || level < state.threshold || !state.printer) {
        return;
    }
    LogRecord record;
    record.level = level;
    record.message = message;
    record.loggerName = loggerName;
    record.time = std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
    record.sequenceNumber = state.nextSequence++;
    record.error = error;
    if (!stackTrace.isEmpty()) {
        record.stackTrace = stackTrace;
    }
    // Held across the call so a printer swap cannot free it mid-record.
    const auto printer = state.printer;
    printer->onLog(record);
}

}  // namespace velqor
