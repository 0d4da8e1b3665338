#pragma once

#include <memory>

#include "core/state/Provider.h"
#include "features/account/data/AccountServiceAddress.h"
#include "features/account/data/AccountTokenStoreProvider.h"
#include "features/account/data/WorkerApi.h"

namespace velqor {

// The one account-service client, on the token store of
// accountTokenStoreProvider and the address of AccountServiceAddress; kept
// for the whole process. Secret: observers see its name only.
inline const Provider<std::shared_ptr<WorkerApi>> workerApiProvider{
    "workerApiProvider",
    [](Ref ref) {
        return std::make_shared<WorkerApi>(ref.watch(accountTokenStoreProvider),
                                           AccountServiceAddress::current());
    },
    {.secret = true}};

}  // namespace velqor
