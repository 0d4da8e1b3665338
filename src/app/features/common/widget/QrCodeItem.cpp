/*
 * Draws a QR code as filled squares in a Qt Quick item. Setting the text encodes it at once and
 * keeps the result, so a repaint for a new colour or size reuses the same code. A setter that
 * accepts a change emits its signal and then requests the repaint.
 */
#include "features/common/widget/QrCodeItem.h"

#include <QPainter>
#include <algorithm>

namespace velqor {

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void QrCodeItem::setText(const QString& text) {
    // An unchanged text is skipped only if it has a code or is empty; one that gave no code is
    // encoded again.
    if (text_ == text && (code_ || text.isEmpty())) {
        return;
    }
    text_ = text;
    code_ = QrCode::encode(text);
    emit textChanged();
    update();
}

void QrCodeItem::setColor(const QColor& color) {
    if (color_ == color) {
        return;
    }
    color_ = color;
    emit colorChanged();
    update();
}

void QrCodeItem::setBackground(const QColor& color) {
    if (background_ == color) {
        return;
    }
    background_ = color;
    emit colorChanged();
    update();
}

void QrCodeItem::paint(QPainter* painter) {
    const qreal side = std::min(width(), height());
    const QRectF area((width() - side) / 2, (height() - side) / 2, side, side);
    painter->fillRect(area, background_);
    if (!code_ || code_->size() == 0) {
        return;
    }
    // The quiet zone counts on both sides: a code of 21 modules needs 21 + 2 * 4 = 29 cells, so a
    // side of 290 gives cells of 10.
    const int modules = code_->size() + 2 * quietZone;
    const qreal cell = side / modules;
    painter->setPen(Qt::NoPen);
    painter->setBrush(color_);
    for (int y = 0; y < code_->size(); ++y) {
        for (int x = 0; x < code_->size(); ++x) {
            if (code_->isDark(x, y)) {
                // Slightly overlapping cells leave no hairlines between modules.
                painter->drawRect(QRectF(area.left() + (x + quietZone) * cell,
                                         area.top() + (y + quietZone) * cell, cell + 0.5,
                                         cell + 0.5));
            }
        }
    }
}

}  // namespace velqor
