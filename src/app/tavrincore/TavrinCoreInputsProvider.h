#pragma once

#include "core/directories/AppDirectoriesProvider.h"
#include "core/preferences/DebugModeNotifierProvider.h"
#include "core/state/Provider.h"
#include "core/state/ProviderContainer.h"
#include "singbox/model/LogLevel.h"
#include "tavrincore/TavrinCoreInputs.h"

namespace velqor {

// The inputs as the container holds them, each read when the service needs
// it: the application directories (an error while they are not loaded), the
// debug-mode preference, and the core log level "warn".
inline TavrinCoreInputs tavrinCoreInputsOf(ProviderContainer* container) {
    TavrinCoreInputs inputs;
    inputs.directories = [container]() -> tl::expected<Directories, AnyError> {
        try {
            const auto directories = container->read(appDirectoriesProvider);
            if (directories.hasValue()) {
                return directories.requireValue();
            }
        } catch (...) {
        }
        return AppDirectories::load();
    };
    inputs.debugMode = [container] {
        try {
            return container->read(debugModeNotifierProvider);
        } catch (...) {
            return false;
        }
    };
    inputs.logLevel = [] { return logLevelName(LogLevel::warn); };
    return inputs;
}

// Where the core service takes its directories, debug flag and core log level
// from. Start-up plugs in the "log-level" core option
// (bootstrap/FeatureBindings); without it the level is "warn".
inline const Provider<TavrinCoreInputs> tavrinCoreInputsProvider{
    "tavrinCoreInputsProvider", [](Ref ref) { return tavrinCoreInputsOf(&ref.container()); }};

}  // namespace velqor
