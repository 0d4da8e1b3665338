#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>
#include <optional>

#include "features/common/model/QrCode.h"

namespace velqor {

// Paints the QR code of `text`, square and centred in the item, with the
// standard quiet zone of four modules (scanners need it to find the code),
// dark modules in `color` on `background`.
// Registered for QML as Velqor.App/QrCodeItem (CommonWidgetTypes.cpp).
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY colorChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY textChanged)

  public:
    explicit QrCodeItem(QQuickItem* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QColor background() const { return background_; }
    void setBackground(const QColor& color);
    bool valid() const { return code_.has_value(); }

    void paint(QPainter* painter) override;

    static constexpr int quietZone = 4;

  signals:
    void textChanged();
    void colorChanged();

  private:
    QString text_;
    std::optional<QrCode> code_;
    QColor color_ = Qt::black;
    QColor background_ = Qt::white;
};

}  // namespace velqor
