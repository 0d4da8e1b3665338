#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace velqor::platform {

// One display; its visible area leaves out panels and docks. The platform may
// not report the visible area's position or size.
struct Display {
    QString id;
    std::optional<QPointF> visiblePosition;
    std::optional<QSizeF> visibleSize;
};

}  // namespace velqor::platform
