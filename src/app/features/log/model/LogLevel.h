#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace velqor {

// Levels of the core's log records, lowest first. Stored by name.
enum class LogLevel {
    trace,
    debug,
    info,
    warn,
    error,
    fatal,
    panic,
};

// "trace", "debug", ... "panic".
QString logLevelName(LogLevel level);
// "LogLevel.<name>".
QString logLevelToString(LogLevel level);
// The level stored under `name`; none for any other text.
std::optional<LogLevel> logLevelFromName(const QString& name);
// The levels a user picks from: trace, debug, info, warn.
const std::vector<LogLevel>& logLevelChoices();

}  // namespace velqor
