#pragma once

#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>

#include "core/analytics/ReportLevel.h"

namespace velqor {

// One breadcrumb: a record of what happened before an event.
struct ReportBreadcrumb {
    QString message;
    QString category;
    QString type;
    ReportLevel level = ReportLevel::info;
    std::chrono::sys_time<std::chrono::microseconds> timestamp;
    // Values by key ("LogRecord.loggerName", ...).
    nlohmann::ordered_json data = nlohmann::ordered_json::object();

    // {"timestamp": "...Z", "message": ..., "category": ..., "type": ...,
    //  "level": ..., "data": {...}}
    nlohmann::ordered_json toJson() const;
};

}  // namespace velqor
