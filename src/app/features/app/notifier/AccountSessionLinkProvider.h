#pragma once

#include <memory>

#include "core/state/Provider.h"
#include "core/state/Ref.h"
#include "features/app/notifier/AccountSessionLinkAdapter.h"

namespace velqor {

// The account session as the root view and the connection button need it:
// the account session holder of this container.
inline const Provider<std::shared_ptr<AccountSessionLink>> accountSessionLinkProvider{
    "accountSessionLinkProvider", [](Ref ref) -> std::shared_ptr<AccountSessionLink> {
        return std::make_shared<AccountSessionLinkAdapter>(ref.container());
    }};

}  // namespace velqor
