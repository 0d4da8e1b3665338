#pragma once

#include <memory>

#include "core/analytics/ErrorReporter.h"
#include "core/analytics/HubErrorReporter.h"
#include "core/analytics/ReportingHubProvider.h"
#include "core/state/Provider.h"

namespace velqor {

// The error reporter: events through the reporting hub while reporting is
// on. Kept alive.
inline const Provider<std::shared_ptr<ErrorReporter>> errorReporterProvider{
    "errorReporterProvider", [](Ref ref) -> std::shared_ptr<ErrorReporter> {
        return std::make_shared<HubErrorReporter>(ref.read(reportingHubProvider));
    }};

}  // namespace velqor
