#pragma once

#include <QString>
#include <optional>

#include "core/logger/LoggerLevel.h"

namespace velqor {

// The reporting service's levels.
enum class ReportLevel { debug, info, warning, error, fatal };

// all and debug → debug; info → info; warning → warning; error → error;
// off → none.
std::optional<ReportLevel> reportLevelOf(LoggerLevel level);

// "debug", "info", "warning", "error", "fatal".
QString reportLevelName(ReportLevel level);

}  // namespace velqor
