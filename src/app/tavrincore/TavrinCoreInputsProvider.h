#pragma once

#include "core/directories/AppDirectories.h"
#include "core/state/Provider.h"
#include "tavrincore/TavrinCoreInputs.h"

namespace velqor {

// Where the core service takes its directories, debug flag and core log level
// from: the application directories found on disk, debug mode off and the
// log level "warn" (the option's default).
inline const Provider<TavrinCoreInputs> tavrinCoreInputsProvider{
    "tavrinCoreInputsProvider", [](Ref) {
        TavrinCoreInputs inputs;
        inputs.directories = [] { return AppDirectories::load(); };
        inputs.debugMode = [] { return false; };
        inputs.logLevel = [] { return QStringLiteral("warn"); };
        return inputs;
    }};

}  // namespace velqor
