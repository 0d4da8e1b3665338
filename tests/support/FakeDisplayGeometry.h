#pragma once

#include "platform/display/DisplayGeometry.h"

namespace velqor::testing {

// Displays set by the test.
class FakeDisplayGeometry : public platform::DisplayGeometry {
  public:
    QList<platform::Display> getAllDisplays() const override { return displays; }

    // A display whose visible area is the rectangle (x, y, width, height).
    static platform::Display display(qreal x, qreal y, qreal width, qreal height) {
        return {QStringLiteral("display"), QPointF(x, y), QSizeF(width, height)};
    }

    QList<platform::Display> displays{display(0, 0, 1920, 1080)};
};

}  // namespace velqor::testing
