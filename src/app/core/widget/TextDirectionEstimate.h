#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace velqor {

// StringX::textDirection for QML (singleton `TextDirectionEstimate`):
// of(text) is Qt.LeftToRight, Qt.RightToLeft, or -1 for empty text (the
// surrounding direction applies).
class TextDirectionEstimate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;

    Q_INVOKABLE int of(const QString& text) const;
};

}  // namespace velqor
