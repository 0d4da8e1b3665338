/*
 * Connects the core service to the rest of the application's state. Each dependency is a small
 * function that looks up its provider when the service calls it, so a setting such as the log
 * level is the one in force at that moment, not the one at construction.
 */
#pragma once

#include <memory>

#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/state/Provider.h"
#include "core/state/ProviderContainer.h"
#include "tavrincore/CoreInterfaceDesktop.h"
#include "tavrincore/CoreRestartSignalProvider.h"
#include "tavrincore/TavrinCoreInputsProvider.h"
#include "tavrincore/TavrinCoreService.h"

namespace velqor {

// The one core service, made on first read and kept for the container's life.
// It reads the holders it depends on only when it uses them.
inline const Provider<std::shared_ptr<TavrinCoreService>> tavrinCoreServiceProvider{
    "tavrinCoreServiceProvider", [](Ref ref) {
        // The functions below outlive this call, so they capture the container's address and not
        // `ref`, which is a parameter. The container must therefore still exist whenever the
        // service calls one of them.
        ProviderContainer* container = &ref.container();
        TavrinCoreService::Dependencies dependencies;
        dependencies.directories = [container] {
            return container->read(tavrinCoreInputsProvider).directories();
        };
        dependencies.debugMode = [container] {
            return container->read(tavrinCoreInputsProvider).debugMode();
        };
        dependencies.logLevel = [container] {
            return container->read(tavrinCoreInputsProvider).logLevel();
        };
        dependencies.showErrorToast = [container](const QString& message) {
            container->read(inAppNotificationControllerProvider)->showErrorToast(message);
        };
        dependencies.raiseRestartSignal = [container] {
            container->notifier(coreRestartSignalProvider).restart();
        };
        return std::make_shared<TavrinCoreService>(getCoreInterface(), std::move(dependencies));
    }};

}  // namespace velqor
