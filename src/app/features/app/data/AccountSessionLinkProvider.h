#pragma once

#include <memory>

#include "core/state/Provider.h"
#include "core/state/Ref.h"
#include "features/app/data/AccountSessionLink.h"

namespace velqor {

// The account session as the root view needs it; none until the account subsystem provides it
// (nothing to re-check, no errors).
inline const Provider<std::shared_ptr<AccountSessionLink>> accountSessionLinkProvider{
    "accountSessionLinkProvider",
    [](Ref) -> std::shared_ptr<AccountSessionLink> { return nullptr; }};

}  // namespace velqor
