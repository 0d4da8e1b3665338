#pragma once

#include <memory>

#include "core/analytics/ReportingHub.h"
#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/Provider.h"
#include "platform/reporting/ErrorReportingClient.h"

namespace velqor {

// The reporting hub over the platform's error-reporting client; kept for the
// whole process.
inline const Provider<std::shared_ptr<ReportingHub>> reportingHubProvider{
    "reportingHubProvider", [](Ref ref) -> std::shared_ptr<ReportingHub> {
        return std::make_shared<ReportingHub>(
            requirePlatformService<platform::ErrorReportingClient>(ref, "error reporting"));
    }};

}  // namespace velqor
