#pragma once

#include <QColor>
#include <QString>

namespace velqor {

// Kind of toast.
enum class NotificationType {
    info,
    error,
    success,
};

// "info", "error", "success": also the toast's icon name.
QString notificationTypeName(NotificationType type);
// The kind's accent colour: info blue 0xFF47AFFF, error red 0xFFFF3A30,
// success green 0xFF32BC32.
QColor notificationAccentColor(NotificationType type);

}  // namespace velqor
