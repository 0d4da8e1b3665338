/*
 * Builds the overrides through which providers declared outside the features take their values
 * from them. The sign-in status, the core-running flag and the proxy port watch their source and
 * are computed again when it changes. The sheet opener and the log level are functions instead,
 * which go to the container each time they are called.
 */
#include "bootstrap/FeatureBindings.h"

#include <QPointer>

#include "bootstrap/RouterInputOverrides.h"
#include "core/async/FireAndForget.h"
#include "core/http_client/HttpClientProvider.h"
#include "core/router/AddProfileSheetOpener.h"
#include "core/router/RouterInputs.h"
#include "features/account/notifier/AuthNotifierProvider.h"
#include "features/account/notifier/AuthSignInStatus.h"
#include "features/common/notifier/BottomSheetsNotifier.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"
#include "features/log/notifier/LogsCoreRunning.h"
#include "features/log/notifier/LogsCoreRunningProvider.h"
#include "features/settings/data/ConfigOptions.h"
#include "tavrincore/TavrinCoreInputsProvider.h"

namespace velqor {

std::vector<Override> featureBindings() {
    std::vector<Override> bindings{
        routerSignInStatusProvider.overrideWith(
            [](Ref ref) { return signInStatusOf(ref.watch(authNotifierProvider)); }),
        addProfileSheetOpenerProvider.overrideWith(
            [](Ref ref) -> std::function<void(const QString&)> {
                // The returned function may be kept longer than the container lives. A QPointer
                // turns null when the container is destroyed, where a raw pointer would dangle.
                QPointer<ProviderContainer> container = &ref.container();
                return [container](const QString& link) {
                    fireAndForget(showAddProfileSheet(container, link), "add-profile sheet");
                };
            }),
        logsCoreRunningProvider.overrideWith([](Ref ref) -> std::optional<bool> {
            return logsCoreRunningOf(ref.watch(connectionNotifierProvider));
        }),
        httpProxyPortProvider.overrideWith(
            [](Ref ref) -> std::optional<int> { return ref.watch(ConfigOptions::mixedPort); }),
        tavrinCoreInputsProvider.overrideWith([](Ref ref) {
            ProviderContainer* container = &ref.container();
            TavrinCoreInputs inputs = tavrinCoreInputsOf(container);
            // Replaces the log level set by tavrinCoreInputsOf(). The option is read on each call,
            // so a changed level is seen without rebuilding the inputs, but the raw pointer means
            // the function must not be called after the container is gone.
            inputs.logLevel = [container] {
                try {
                    return logLevelName(container->read(ConfigOptions::logLevel));
                } catch (...) {
                    // A failed read of the option ends here, so the caller gets the name of the
                    // warn level and not an exception.
                    return logLevelName(LogLevel::warn);
                }
            };
            return inputs;
        }),
    };
    // all() returns a fresh vector that lives as long as the loop, so its elements can be moved
    // out.
    for (auto& override : RouterInputOverrides::all()) {
        bindings.push_back(std::move(override));
    }
    return bindings;
}

}  // namespace velqor
