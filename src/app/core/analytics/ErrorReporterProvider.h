#pragma once

#include <memory>

#include "core/analytics/ErrorReporter.h"
#include "core/state/Provider.h"

namespace velqor {

// The error reporter; kept alive.
inline const Provider<std::shared_ptr<ErrorReporter>> errorReporterProvider{
    "errorReporterProvider", [](Ref) { return std::make_shared<ErrorReporter>(); }};

}  // namespace velqor
