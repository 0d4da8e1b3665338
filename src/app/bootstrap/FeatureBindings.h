#pragma once

#include <vector>

#include "core/state/Override.h"

namespace velqor {

// Plugs the features' holders into the inputs that the lower floors declare
// for them (they do not include features): the router's inputs
// (RouterInputOverrides: whether any profile exists), its sign-in status from
// the sign-in state, its add-profile opener from the bottom sheets, the HTTP
// client's proxy port from the core option "mixed-port", and the core
// service's log level from the core option "log-level". Start-up puts these
// in front of its other overrides; tests that build the whole application do
// the same.
std::vector<Override> featureBindings();

}  // namespace velqor
