#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <chrono>

#include "core/notification/NotificationType.h"

namespace velqor {

// Where a toast stands: the window's bottom start corner (bottom right in a
// right-to-left layout) or its bottom left corner whatever the direction.
enum class ToastCorner {
    bottomStart,
    bottomLeft,
};

// One toast to show: its text (already translated), kind, style and how long
// it stays. Also the handle the controller returns for a shown toast.
struct Toast {
    Q_GADGET
    Q_PROPERTY(quint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString message MEMBER message CONSTANT)
    Q_PROPERTY(QString type READ typeName CONSTANT)
    Q_PROPERTY(QColor accentColor READ accentColor CONSTANT)
    Q_PROPERTY(int durationMs READ durationMs CONSTANT)
    Q_PROPERTY(bool bottomLeft READ bottomLeft CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)

  public:
    quint64 id = 0;
    QString message;
    NotificationType type = NotificationType::info;
    std::chrono::milliseconds duration{0};
    ToastCorner corner = ToastCorner::bottomStart;
    // The icon's name (assets/icons); empty: the kind's own icon.
    QString icon;

    QString typeName() const { return notificationTypeName(type); }
    QColor accentColor() const { return notificationAccentColor(type); }
    int durationMs() const { return static_cast<int>(duration.count()); }
    bool bottomLeft() const { return corner == ToastCorner::bottomLeft; }

    friend bool operator==(const Toast&, const Toast&) = default;
};

}  // namespace velqor
