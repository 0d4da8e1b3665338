#include "core/analytics/ReportBreadcrumb.h"

#include "core/analytics/ReportEvent.h"

namespace velqor {

nlohmann::ordered_json ReportBreadcrumb::toJson() const {
    return {{"timestamp", ReportEvent::utcText(timestamp)},
            {"message", message.toStdString()},
            {"category", category.toStdString()},
            {"type", type.toStdString()},
            {"level", reportLevelName(level).toStdString()},
            {"data", data}};
}

}  // namespace velqor
