#pragma once

#include "HelperCommand.h"

namespace velqor::helper {

// Sends one control sub-command to the running helper and turns its answer
// into the exit status: 0 done, 1 failed or refused, 3 no helper running.
class ControlClient {
  public:
    static int send(const HelperCommand& command);
};

}  // namespace velqor::helper
