#include "bootstrap/FeatureBindings.h"

#include "core/router/RouterInputs.h"
#include "features/account/notifier/AuthNotifierProvider.h"
#include "features/account/notifier/AuthSignInStatus.h"

namespace velqor {

std::vector<Override> featureBindings() {
    return {
        routerSignInStatusProvider.overrideWith(
            [](Ref ref) { return signInStatusOf(ref.watch(authNotifierProvider)); }),
    };
}

}  // namespace velqor
