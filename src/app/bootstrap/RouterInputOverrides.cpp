#include "bootstrap/RouterInputOverrides.h"

#include "core/router/RouterInputs.h"
#include "features/profile/notifier/HasAnyProfileProvider.h"

namespace velqor {

std::vector<Override> RouterInputOverrides::all() {
    return {routerHasAnyProfileProvider.overrideWith([](Ref ref) {
        // Loading and error count as no profile.
        const auto state = ref.watch(hasAnyProfileProvider);
        return state.isData() && state.value().value_or(false);
    })};
}

}  // namespace velqor
