#pragma once

#include <QList>

#include "platform/display/Display.h"

namespace velqor::platform {

// The displays attached to the machine.
class DisplayGeometry {
  public:
    virtual ~DisplayGeometry() = default;
    // Every display, in the order the platform lists them.
    virtual QList<Display> getAllDisplays() const = 0;
};

}  // namespace velqor::platform
