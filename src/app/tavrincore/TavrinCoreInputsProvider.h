#pragma once

#include "core/directories/AppDirectoriesProvider.h"
#include "core/preferences/DebugModeNotifierProvider.h"
#include "core/state/Provider.h"
#include "core/state/ProviderContainer.h"
#include "features/log/model/LogLevel.h"
#include "features/settings/data/ConfigOptions.h"
#include "tavrincore/TavrinCoreInputs.h"

namespace velqor {

// Where the core service takes its directories, debug flag and core log level
// from, each read when the service needs it: the application directories
// (an error while they are not loaded), the debug-mode preference and the
// "log-level" core option ("warn" while the preferences are not loaded).
inline const Provider<TavrinCoreInputs> tavrinCoreInputsProvider{
    "tavrinCoreInputsProvider", [](Ref ref) {
        ProviderContainer* container = &ref.container();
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
        inputs.logLevel = [container] {
            try {
                return logLevelName(container->read(ConfigOptions::logLevel));
            } catch (...) {
                return logLevelName(LogLevel::warn);
            }
        };
        return inputs;
    }};

}  // namespace velqor
