#pragma once

#include "platform/display/DisplayGeometry.h"

namespace velqor::platform {

// The displays of QGuiApplication::screens() (the primary display first),
// each with its available geometry as the visible area.
class QtDisplayGeometry : public DisplayGeometry {
  public:
    QList<Display> getAllDisplays() const override;
};

}  // namespace velqor::platform
