#include <gtest/gtest.h>

#include "features/window/model/WindowPlacement.h"
#include "support/FakeDisplayGeometry.h"

using namespace velqor;
using velqor::testing::FakeDisplayGeometry;

TEST(WindowPlacement, WindowMustLieInOneDisplayGiveOrTakeTenPixels) {
    const QList<platform::Display> displays{FakeDisplayGeometry::display(0, 25, 1920, 1055),
                                            FakeDisplayGeometry::display(1920, 0, 1280, 1024)};
    const QSizeF size(868, 668);
    const struct {
        QPointF position;
        bool usable;
    } cases[] = {
        {{100, 100}, true},
        {{-10, 15}, true},                    // 10 px past the left and top edges
        {{-11, 100}, false},                  // 11 px past the left edge
        {{100, 14}, false},                   // 11 px above the visible area
        {{1920 + 10 - 868, 100}, true},       // right edge 10 px into the next display
        {{1920 + 11 - 868, 100}, false},      // straddles both displays
        {{1920 + 1280 - 868 + 10, 0}, true},  // second display, 10 px past its right edge
        {{100, 1080 + 10 - 668}, true},       // bottom edge 10 px below the visible area
        {{100, 1080 + 11 - 668}, false},
        {{5000, 5000}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowPlacement::isOnSomeDisplay(c.position, size, displays), c.usable)
            << c.position.x() << "," << c.position.y();
    }
}

TEST(WindowPlacement, DisplaysWithoutVisiblePositionOrSizeAreNeverUsed) {
    QList<platform::Display> displays{
        {"no position", std::nullopt, QSizeF(1920, 1080)},
        {"no size", QPointF(0, 0), std::nullopt},
    };
    EXPECT_FALSE(WindowPlacement::isOnSomeDisplay({100, 100}, {868, 668}, displays));
    EXPECT_FALSE(WindowPlacement::isOnSomeDisplay({100, 100}, {868, 668}, {}));
    displays << FakeDisplayGeometry::display(0, 0, 1920, 1080);
    EXPECT_TRUE(WindowPlacement::isOnSomeDisplay({100, 100}, {868, 668}, displays));
}
