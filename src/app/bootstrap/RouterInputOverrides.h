#pragma once

#include <vector>

#include "core/state/Override.h"

namespace velqor {

// Plugs the features' values into the router's inputs (the router itself
// knows no feature): whether any profile exists. Part of featureBindings();
// on its own for views that need only the router's branches.
class RouterInputOverrides {
  public:
    static std::vector<Override> all();
};

}  // namespace velqor
