#pragma once

#include <QPointer>
#include <memory>
#include <stdexcept>

#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/FutureProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/settings/data/ConfigOptionRepository.h"
#include "features/settings/data/ConfigOptions.h"

namespace velqor {

// The options repository, built once the preference store has loaded; kept
// for the whole process. Its source reads (does not watch) the current
// options document at each call.
inline const FutureProvider<std::shared_ptr<const ConfigOptionRepository>>
    configOptionRepositoryProvider{
        "configOptionRepositoryProvider",
        [](Ref ref) -> QCoro::Task<std::shared_ptr<const ConfigOptionRepository>> {
            co_await ref.watchFuture(preferencesStoreProvider);
            if (!ref.mounted()) {
                // Rebuilt meanwhile: the newer build answers.
                co_return std::shared_ptr<const ConfigOptionRepository>();
            }
            QPointer<ProviderContainer> container(&ref.container());
            co_return std::make_shared<const ConfigOptionRepository>([container] {
                if (!container) {
                    throw std::logic_error("the state container is gone");
                }
                return container->read(ConfigOptions::singboxConfigOptions);
            });
        }};

}  // namespace velqor
