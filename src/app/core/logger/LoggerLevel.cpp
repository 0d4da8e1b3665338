/*
 * Maps each level to its English name. The switch has no default, so a compiler can warn when a
 * new level lacks a case.
 */
#include "core/logger/LoggerLevel.h"

namespace velqor {

QString loggerLevelName(LoggerLevel level) {
    switch (level) {
        case LoggerLevel::all:
            return QStringLiteral("All");
        case LoggerLevel::debug:
            return QStringLiteral("Debug");
        case LoggerLevel::info:
            return QStringLiteral("Info");
        case LoggerLevel::warning:
            return QStringLiteral("Warning");
        case LoggerLevel::error:
            return QStringLiteral("Error");
        case LoggerLevel::off:
            return QStringLiteral("Off");
    }
    // Reached only by a value that matches no enumerator.
    return {};
}

}  // namespace velqor
