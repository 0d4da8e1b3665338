#include "core/analytics/ReportLevel.h"

namespace velqor {

std::optional<ReportLevel> reportLevelOf(LoggerLevel level) {
    switch (level) {
        case LoggerLevel::all:
        case LoggerLevel::debug:
            return ReportLevel::debug;
        case LoggerLevel::info:
            return ReportLevel::info;
        case LoggerLevel::warning:
            return ReportLevel::warning;
        case LoggerLevel::error:
            return ReportLevel::error;
        case LoggerLevel::off:
            break;
    }
    return std::nullopt;
}

QString reportLevelName(ReportLevel level) {
    switch (level) {
        case ReportLevel::debug:
            return QStringLiteral("debug");
        case ReportLevel::info:
            return QStringLiteral("info");
        case ReportLevel::warning:
            return QStringLiteral("warning");
        case ReportLevel::error:
            return QStringLiteral("error");
        case ReportLevel::fatal:
            break;
    }
    return QStringLiteral("fatal");
}

}  // namespace velqor
