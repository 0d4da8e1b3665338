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

    // Waits for the item to show, clicks its centre and lets the window
    // settle for `settleMs`.
    void click(const QString& name, int settleMs = 350) {
        ASSERT_TRUE(processEventsUntil([&] { return shown(name); }, appearLimitMs))
            << name.toStdString();
        auto* item = find(name);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
        settle(settleMs);
    }

    void key(Qt::Key code) {
        QTest::keyClick(view.get(), code);
        settle();
    }

    void settle(int ms = 350) {
        processEventsUntil([] { return false; }, ms);
    }

    std::unique_ptr<QQuickView> view;
};

}  // namespace velqor::testing
