/*
 * Settles which list is meant, then answers that no automatic selection was found, giving no
 * names.
 */
#include "features/per_app_proxy/data/AutoSelectionRepositoryImpl.h"

#include <stdexcept>

#include "features/per_app_proxy/data/PerAppProxyPreferences.h"
#include "features/per_app_proxy/model/PerAppProxyModes.h"
#include "features/settings/data/ConfigOptions.h"

namespace velqor {

QCoro::Task<AutoSelectionRepository::Answer> AutoSelectionRepositoryImpl::getByAppProxyMode(
    std::optional<AppProxyMode> mode) {
    if (!mode) {
        mode = listModeOf(ref_.read(PerAppProxyPreferences::perAppProxyMode));
        if (!mode) {
            // Thrown inside a coroutine, so the exception is kept in the task and reaches the
            // caller when the task is awaited.
            throw std::logic_error("per-app proxy is off: no list to select in");
        }
    }
    // The region would pick the list; no list exists for any region.
    (void)ref_.read(ConfigOptions::region);
    co_return Answer{std::nullopt, AutoSelectionResult::notFound};
}

}  // namespace velqor
