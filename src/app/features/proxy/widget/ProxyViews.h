#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace velqor {

// The rules of the proxy views for QML: grid columns, delay figures and
// colours, flag images, organisation badges and obscured addresses.
class ProxyViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    explicit ProxyViews(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static int gridColumns(double width);
    Q_INVOKABLE static QString delayText(double delay);
    Q_INVOKABLE static QColor delayColor(double delay, bool dark);
    // "qrc:/Velqor/App/assets/flags/<code>.svg"; "ir" in any case takes
    // "ir-shir"; empty for an empty code.
    Q_INVOKABLE static QString flagImage(const QString& countryCode);
    // {keyword, color} of the first matching keyword, or an empty map.
    Q_INVOKABLE static QVariantMap organisationBadge(const QString& organisation);
    Q_INVOKABLE static QString obscureIp(const QString& ip);
};

}  // namespace velqor
