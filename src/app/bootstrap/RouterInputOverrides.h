#pragma once

#include <vector>

#include "core/state/Override.h"

namespace velqor {

// Plugs the features' values into the router's inputs (the router itself
// knows no feature): whether any profile exists.
class RouterInputOverrides {
  public:
    static std::vector<Override> all();
};

}  // namespace velqor
