#pragma once

#include <QString>

namespace velqor {

// Logger levels, lowest to highest. `all` and `off` exist only as thresholds:
// `all` lets every record through, `off` none.
enum class LoggerLevel {
    all,
    debug,
    info,
    warning,
    error,
    off,
};

// "Debug", "Info", "Warning", "Error" (and "All", "Off" for the thresholds).
QString loggerLevelName(LoggerLevel level);

}  // namespace velqor
