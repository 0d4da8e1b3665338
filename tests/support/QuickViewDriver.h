#pragma once

#include <gtest/gtest.h>

#include <QPointF>
#include <QQuickItem>
#include <QQuickView>
#include <QString>
#include <QTest>
#include <memory>

#include "support/EventLoop.h"
#include "support/FindObject.h"
#include "support/StillWindow.h"

namespace velqor::testing {

// Finds, waits for and clicks the items of a test's QML window by object
// name, the way a user reaches them. A view test fixture derives from it
// and puts its window in `view`.
class QuickViewDriver {
  protected:
    // Each test runs in a fresh process with a cold QML cache: the first
    // opening of a page or dialog compiles its QML, which on a busy machine
    // takes seconds. The waits end as soon as the item shows.
    static constexpr int appearLimitMs = 15000;

    // An item named `name` under the window, popups included.
    template <class T = QQuickItem>
    T* find(const QString& name) {
        if (auto* found = findObject<T>(view->contentItem(), name)) {
            return found;
        }
        return findObject<T>(view->rootObject(), name);
    }

    // Whether the item and every item above it are visible and not
    // transparent.
    bool shown(const QString& name) {
        auto* item = find(name);
        if (!item) {
            return false;
        }
        for (QQuickItem* at = item; at; at = at->parentItem()) {
            if (!at->isVisible() || at->opacity() == 0) {
                return false;
            }
        }
        return true;
    }

    // Waits for the item to show in a still window (a page or popup still
    // moving lets no click through, or takes it at a place it leaves),
    // clicks its centre and waits for the window to settle.
    void click(const QString& name) {
        ASSERT_TRUE(processEventsUntil([&] { return shown(name) && movingIn(*view).isEmpty(); },
                                       appearLimitMs))
            << name.toStdString() << (shown(name) ? " moves: " : " does not show")
            << movingIn(*view).join(QStringLiteral(", ")).toStdString();
        auto* item = find(name);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
        settle();
    }

    void key(Qt::Key code) {
        QTest::keyClick(view.get(), code);
        settle();
    }

    // Lets the window handle what is posted to it and waits until nothing in
    // it moves (pages, popups and drawers opened or closed; see movingIn).
    void settle() {
        EXPECT_TRUE(settleWindow(*view, appearLimitMs))
            << "still moving: " << movingIn(*view).join(QStringLiteral(", ")).toStdString();
    }

    std::unique_ptr<QQuickView> view;
};

}  // namespace velqor::testing
