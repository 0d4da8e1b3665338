#pragma once

#include <QColor>
#include <QObject>

namespace velqor {

// The connection button's own colours, carried by both themes: the idle
// colour and the colour while connected.
struct ConnectionButtonTheme {
    Q_GADGET
    Q_PROPERTY(QColor idleColor MEMBER idleColor CONSTANT)
    Q_PROPERTY(QColor connectedColor MEMBER connectedColor CONSTANT)

  public:
    QColor idleColor = QColor::fromRgba(0xFF4A4D8B);
    QColor connectedColor = QColor::fromRgba(0xFF44A334);

    friend bool operator==(const ConnectionButtonTheme&, const ConnectionButtonTheme&) = default;
};

}  // namespace velqor
