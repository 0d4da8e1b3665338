#pragma once

#include <QPointer>

#include "core/state/Provider.h"
#include "core/state/ProviderContainer.h"
#include "features/connection/data/MacosTunHelperServiceProvider.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/window/data/WindowQuitActions.h"

namespace velqor {

// The quit sequence's actions: abort the connection (it disconnects only
// when connected or connecting) and tell a running tunnel helper to exit.
inline const Provider<WindowQuitActions> windowQuitActionsProvider{
    "windowQuitActionsProvider", [](Ref ref) {
        QPointer<ProviderContainer> container(&ref.container());
        std::shared_ptr<MacosTunHelperService> helper = ref.read(macosTunHelperServiceProvider);
        return WindowQuitActions{
            .abortConnection = [container]() -> QCoro::Task<void> {
                if (!container) {
                    return []() -> QCoro::Task<void> { co_return; }();
                }
                return container->notifier(connectionNotifierProvider).abortConnection();
            },
            .shutdownHelper = [helper]() -> QCoro::Task<void> { return helper->shutdown(); },
        };
    }};

}  // namespace velqor
