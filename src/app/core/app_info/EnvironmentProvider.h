#pragma once

#include <stdexcept>

#include "core/app_info/Environment.h"
#include "core/state/Provider.h"

namespace velqor {

// The environment holder. It has no value of its own: the root container
// overrides it (`environmentProvider.overrideWithValue(Environment::prod)`);
// reading it without that override fails with "override environmentProvider".
inline const Provider<Environment> environmentProvider{
    "environmentProvider",
    [](Ref) -> Environment { throw std::logic_error("override environmentProvider"); }};

}  // namespace velqor
