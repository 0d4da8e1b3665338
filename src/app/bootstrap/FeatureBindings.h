#pragma once

#include <vector>

#include "core/state/Override.h"

namespace velqor {

// Plugs the features' holders into the inputs that the core declares for
// them (core does not include features): the router's sign-in status from
// the sign-in state. Start-up puts these in front of its other overrides;
// tests that build the whole application do the same.
std::vector<Override> featureBindings();

}  // namespace velqor
