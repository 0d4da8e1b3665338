#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "features/common/widget/QrCodeItem.h"

namespace velqor {
namespace {

// The code is drawn inside a light margin of four modules on every side,
// and its top-left finder pattern starts right after it.
TEST(QrCodeItem, LeavesTheStandardQuietZoneAroundTheCode) {
    const QString text = QStringLiteral("socks5://127.0.0.1:2334");
    const auto code = QrCode::encode(text);
    ASSERT_TRUE(code);
    QrCodeItem item;
    item.setText(text);
    item.setColor(Qt::black);
    item.setBackground(Qt::white);
    const int modules = code->size() + 2 * QrCodeItem::quietZone;
    const int side = modules * 10;
    item.setSize(QSizeF(side, side));

    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::red);
    {
        QPainter painter(&image);
        item.paint(&painter);
    }

    const int margin = QrCodeItem::quietZone * 10;
    for (int i = 0; i < side; ++i) {
        // Cells overlap by half a pixel so no hairlines show between them.
        for (const int depth : {0, margin - 2}) {
            SCOPED_TRACE(::testing::Message() << "i=" << i << " depth=" << depth);
            EXPECT_EQ(image.pixelColor(i, depth), QColor(Qt::white));
            EXPECT_EQ(image.pixelColor(depth, i), QColor(Qt::white));
            EXPECT_EQ(image.pixelColor(i, side - 1 - depth), QColor(Qt::white));
            EXPECT_EQ(image.pixelColor(side - 1 - depth, i), QColor(Qt::white));
            if (HasFailure()) {
                return;
            }
        }
    }
    EXPECT_EQ(image.pixelColor(margin + 5, margin + 5), QColor(Qt::black));
}

}  // namespace
}  // namespace velqor
