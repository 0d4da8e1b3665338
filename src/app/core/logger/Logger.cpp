/*
 * Finds loggers by name in one process-wide table and forwards their records to LogRoot::publish.
 * The level methods only fix the level and go through log(), which adds the logger's name; the
 * threshold is applied in LogRoot, so a logger holds no level of its own.
 */
#include "core/logger/Logger.h"

#include <QHash>
#include <memory>
#include <mutex>

#include "core/logger/LogRoot.h"

namespace velqor {

Logger& Logger::named(const QString& name) {
    // Loggers live until the process ends; references handed out stay valid.
    static std::mutex mutex;
    // Allocated once and never deleted, so static destruction at exit leaves the table and its
    // loggers alone.
    static auto* loggers = new QHash<QString, std::shared_ptr<Logger>>();
    std::lock_guard lock(mutex);
    // operator[] inserts a null pointer for a new name, and the test below fills it. The lock
    // covers both steps, so two threads cannot create the same logger twice.
    auto& slot = (*loggers)[name];
    if (!slot) {
        slot = std::make_shared<Logger>(name);
    }
    return *slot;
}

void Logger::log(LoggerLevel level, const QString& message, const std::optional<AnyError>& error,
                 const QString& stackTrace) const {
    LogRoot::publish(level, name_, message, error, stackTrace);
}

void Logger::debug(const QString& message, const std::optional<AnyError>& error,
                   const QString& stackTrace) const {
    log(LoggerLevel::debug, message, error, stackTrace);
}

void Logger::info(const QString& message, const std::optional<AnyError>& error,
                  const QString& stackTrace) const {
    log(LoggerLevel::info, message, error, stackTrace);
}

void Logger::warning(const QString& message, const std::optional<AnyError>& error,
                     const QString& stackTrace) const {
    log(LoggerLevel::warning, message, error, stackTrace);
}

void Logger::error(const QString& message, const std::optional<AnyError>& error,
                   const QString& stackTrace) const {
    log(LoggerLevel::error, message, error, stackTrace);
}

}  // namespace velqor
