#pragma once

#include <memory>

#include "core/platform/PlatformRegistryProvider.h"
#include "core/state/Provider.h"
#include "features/account/data/AccountTokenStore.h"

namespace velqor {

// The account token store over the platform's secure store; kept for the
// whole process. Secret: observers see its name only.
inline const Provider<std::shared_ptr<AccountTokenStore>> accountTokenStoreProvider{
    "accountTokenStoreProvider",
    [](Ref ref) {
        return std::make_shared<AccountTokenStore>(
            requirePlatformService<platform::SecureStore>(ref, "the account token store"));
    },
    {.secret = true}};

}  // namespace velqor
