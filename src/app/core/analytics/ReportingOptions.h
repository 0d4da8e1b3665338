#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/analytics/ReportEvent.h"
#include "core/analytics/ReportHint.h"
#include "core/analytics/ReportingIntegration.h"
#include "platform/reporting/ErrorReportingOptions.h"

namespace velqor {

// How ReportingHub::init starts reporting: the client's options, the
// integrations to register and the filter every event passes before sending.
struct ReportingOptions {
    using BeforeSend =
        std::function<std::optional<ReportEvent>(ReportEvent event, const ReportHint& hint)>;

    platform::ErrorReportingOptions client;
    std::vector<std::shared_ptr<ReportingIntegration>> integrations;
    // None drops the event; without a filter every event is sent.
    BeforeSend beforeSend;
};

}  // namespace velqor
