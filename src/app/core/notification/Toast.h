#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <chrono>

#include "core/notification/NotificationType.h"

namespace velqor {

// One toast to show: its text (already translated), kind, style and how long
// it stays. Also the handle the controller returns for a shown toast.
struct Toast {
    Q_GADGET
    Q_PROPERTY(quint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString message MEMBER message CONSTANT)
    Q_PROPERTY(QString type READ typeName CONSTANT)
    Q_PROPERTY(QColor accentColor READ accentColor CONSTANT)
    Q_PROPERTY(int durationMs READ durationMs CONSTANT)

  public:
    quint64 id = 0;
    QString message;
    NotificationType type = NotificationType::info;
    std::chrono::milliseconds duration{0};

    QString typeName() const { return notificationTypeName(type); }
    QColor accentColor() const { return notificationAccentColor(type); }
    int durationMs() const { return static_cast<int>(duration.count()); }

    friend bool operator==(const Toast&, const Toast&) = default;
};

}  // namespace velqor
