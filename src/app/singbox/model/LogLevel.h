#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/utils/EnumKeys.h"
#include "core/utils/EnumNames.h"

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

template <>
struct EnumNames<LogLevel> {
    static constexpr std::string_view typeName = "LogLevel";
    static constexpr std::array entries{
        std::pair{LogLevel::trace, std::string_view("trace")},
        std::pair{LogLevel::debug, std::string_view("debug")},
        std::pair{LogLevel::info, std::string_view("info")},
        std::pair{LogLevel::warn, std::string_view("warn")},
        std::pair{LogLevel::error, std::string_view("error")},
        std::pair{LogLevel::fatal, std::string_view("fatal")},
        std::pair{LogLevel::panic, std::string_view("panic")},
    };
};

// The options document writes a level by its name.
template <>
struct EnumKeys<LogLevel> {
    static constexpr auto entries = EnumNames<LogLevel>::entries;
};

}  // namespace velqor
