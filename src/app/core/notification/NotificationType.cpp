/*
 * Gives each toast kind its name and accent colour; a value outside the enumerators yields an
 * empty name and an invalid colour.
 */
#include "core/notification/NotificationType.h"

namespace velqor {

QString notificationTypeName(NotificationType type) {
    switch (type) {
        case NotificationType::info:
            return QStringLiteral("info");
        case NotificationType::error:
            return QStringLiteral("error");
        case NotificationType::success:
            return QStringLiteral("success");
    }
    return {};
}

QColor notificationAccentColor(NotificationType type) {
    switch (type) {
        case NotificationType::info:
            // `fromRgba` reads 0xAARRGGBB: here alpha FF (opaque), red 47, green AF, blue FF.
            return QColor::fromRgba(0xFF47AFFF);
        case NotificationType::error:
            return QColor::fromRgba(0xFFFF3A30);
        case NotificationType::success:
            return QColor::fromRgba(0xFF32BC32);
    }
    return {};
}

}  // namespace velqor
