/*
 * Converts log levels to and from their names and lists those offered for choice. Reading a name
 * back searches the same names that writing produces, so the two directions can't drift apart.
 */
#include "singbox/model/LogLevel.h"

namespace velqor {

namespace {
// A level missing from this list could still be written by name but no longer read back.
constexpr LogLevel allLevels[] = {LogLevel::trace, LogLevel::debug, LogLevel::info, LogLevel::warn,
                                  LogLevel::error, LogLevel::fatal, LogLevel::panic};
}  // namespace

QString logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::trace:
            return QStringLiteral("trace");
        case LogLevel::debug:
            return QStringLiteral("debug");
        case LogLevel::info:
            return QStringLiteral("info");
        case LogLevel::warn:
            return QStringLiteral("warn");
        case LogLevel::error:
            return QStringLiteral("error");
        case LogLevel::fatal:
            return QStringLiteral("fatal");
        case LogLevel::panic:
            return QStringLiteral("panic");
    }
    return {};
}

QString logLevelToString(LogLevel level) {
    return QStringLiteral("LogLevel.") + logLevelName(level);
}

// The comparison is exact and case-sensitive: "warn" gives LogLevel::warn, while "Warn" or
// "warning" gives none.
std::optional<LogLevel> logLevelFromName(const QString& name) {
    for (const auto level : allLevels) {
        if (logLevelName(level) == name) {
            return level;
        }
    }
    return std::nullopt;
}

// error, fatal and panic are not offered, though logLevelFromName still accepts them.
const std::vector<LogLevel>& logLevelChoices() {
    static const std::vector<LogLevel> choices{LogLevel::trace, LogLevel::debug, LogLevel::info,
                                               LogLevel::warn};
    return choices;
}

}  // namespace velqor
