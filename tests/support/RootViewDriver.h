#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QList>
#include <QQuickItem>
#include <QQuickView>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <QWheelEvent>
#include <memory>

#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/app/data/FirstRunRoutine.h"
#include "features/app/widget/RootView.h"
#include "support/EventLoop.h"
#include "support/FakeAppLifecycle.h"
#include "support/FakeSystemAppearance.h"
#include "support/MessageCapture.h"
#include "support/QuickViewDriver.h"

namespace velqor::testing {

// The application's root view in a window, offscreen, as start-up mounts it
// once its sequence is through (the introduction already seen), over the
// test's own holders. A fixture derives from ::testing::Test and from this
// driver, mounts the view in a test, reaches its pages by clicks (the
// driver's find, shown and click) and calls unmount() from its TearDown:
// the window goes first, then the view, and any Qt warning written
// meanwhile (a QML warning or binding loop is a defect) fails the test.
class RootViewDriver : protected QuickViewDriver {
  protected:
    // A wide window: the profiles branch exists while a profile is stored.
    static constexpr QSize wideWindow{1100, 760};

    // Builds the root view and its window, not yet shown. The toasts on
    // screen come from `toasts`; by default the application's controller.
    void mountRoot(ProviderContainer& holders, QSize size,
                   InAppNotificationController* toasts = nullptr) {
        holders_ = &holders;
        RootView::Services services{holders, appearance, lifecycle};
        services.firstRunSteps = [] {
            FirstRunRoutine::Steps steps;
            steps.introCompleted = [] { return true; };
            return steps;
        };
        root = std::make_unique<RootView>(std::move(services));
        root->setNotificationController(
            toasts ? toasts : holders.read(inAppNotificationControllerProvider).get());
        view = std::make_unique<QQuickView>();
        view->resize(size);
        root->mount(*view);
    }

    // Mounts the root view, shows and activates its window and waits for
    // the home page.
    void showHome(ProviderContainer& holders, QSize size = wideWindow,
                  InAppNotificationController* toasts = nullptr) {
        mountRoot(holders, size, toasts);
        view->show();
        // Keys go to the active window only.
        view->requestActivate();
        ASSERT_TRUE(processEventsUntil([&] { return view->isActive(); }, appearLimitMs));
        ASSERT_TRUE(
            processEventsUntil([&] { return shownItem("homePage") != nullptr; }, appearLimitMs))
            << "at " << location().toStdString() << "; " << warnings().toStdString();
        settle();
    }

    // Closes the window, drops the root view and fails the test on any
    // warning written while it was up.
    void unmount() {
        view.reset();
        root.reset();
        EXPECT_TRUE(messages.warnings().isEmpty()) << warnings().toStdString();
        messages.clear();
    }

    QString location() {
        return holders_ ? holders_->notifier(appRouterProvider).location() : QString();
    }
    QString warnings() const { return messages.warnings().join(QLatin1Char('\n')); }

    // The first item named `name` that shows: it and every item above it
    // visible (popups included).
    QQuickItem* shownItem(const QString& name) {
        if (!view) {
            return nullptr;
        }
        if (auto* found = firstShown(view->contentItem(), name)) {
            return found;
        }
        return firstShown(qobject_cast<QQuickItem*>(view->rootObject()), name);
    }
    QQuickItem* shownItem(const char* name) { return shownItem(QString::fromLatin1(name)); }
    // The first item named `name` that shows under `within`.
    static QQuickItem* shownItem(QQuickItem* within, const QString& name) {
        return firstShown(within, name);
    }
    // The first item that shows with `text` as its text (a menu entry, a
    // button), popups included.
    QQuickItem* shownItemWithText(const QString& text) {
        return view ? firstShownWithText(view->contentItem(), text) : nullptr;
    }
    // Every item named `name` that shows, in tree order.
    QList<QQuickItem*> shownItems(const QString& name) {
        QList<QQuickItem*> found;
        if (view) {
            collectShown(view->contentItem(), name, found);
        }
        return found;
    }
    // Whether a page stack above `item` is still moving a page (it lets no
    // click through meanwhile).
    static bool inTransition(QQuickItem* item) {
        for (QQuickItem* at = item; at; at = at->parentItem()) {
            if (at->property("busy").toBool()) {
                return true;
            }
        }
        return false;
    }
    // Clicks the centre of `item`.
    void clickItem(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // Moves the pointer onto the centre of `item`.
    void hover(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseMove(view.get(), centre.toPoint());
    }
    // The tool tip on screen, or null.
    QObject* shownToolTip() {
        if (!view) {
            return nullptr;
        }
        for (auto* item : view->contentItem()->childItems()) {
            if (!item->inherits("QQuickOverlay")) {
                continue;
            }
            for (auto* popupItem : item->childItems()) {
                QObject* popup = popupItem->parent();
                if (popupItem->isVisible() && popup && popup->inherits("QQuickToolTip")) {
                    return popup;
                }
            }
        }
        return nullptr;
    }

    // Opens the home page's drawer by its button and waits until it is all
    // out.
    void openDrawer() {
        click(QStringLiteral("drawerButton"));
        auto* drawer = find<QObject>(QStringLiteral("appDrawer"));
        ASSERT_NE(drawer, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return drawer->property("position").toReal() == 1; },
                                       appearLimitMs));
    }
    // Whether the drawer item `name` lies wholly inside the drawer's list.
    bool inDrawerView(const QString& name) {
        auto* list = find(QStringLiteral("drawerList"));
        auto* item = find(name);
        if (!list || !item || !shown(name)) {
            return false;
        }
        const QRectF box = item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height()));
        return box.top() >= 0 && box.bottom() <= list->height();
    }
    // Turns the wheel down over the drawer's list, a notch at a time (at
    // most `notches`), until the item `name` is wholly in view. As a mouse
    // does it: the pointer moves over the list first, then each notch comes
    // to the window (not to an item) as a wheel event of a real wheel, with
    // a later time stamp than the one before, so that whatever stands
    // between the window and the list (the overlay, its popups and layers)
    // sees it first.
    bool wheelDrawerTo(const QString& name, int notches = 20) {
        auto* list = find(QStringLiteral("drawerList"));
        if (!list) {
            return false;
        }
        const QPointF centre = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        QTest::mouseMove(view.get(), centre.toPoint());
        for (int i = 0; i < notches && !inDrawerView(name); ++i) {
            QWheelEvent wheel(centre, view->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false,
                              Qt::MouseEventNotSynthesized);
            wheel.setTimestamp(wheelTime_ += 100);
            QCoreApplication::sendEvent(view.get(), &wheel);
            settle();
        }
        return inDrawerView(name);
    }
    // Opens the drawer and clicks its item `name`, turning the wheel to it
    // first when it is out of sight.
    void goByDrawer(const QString& name) {
        ASSERT_NO_FATAL_FAILURE(openDrawer());
        ASSERT_TRUE(wheelDrawerTo(name)) << name.toStdString();
        click(name);
    }

    // The ways back from a page.
    enum class BackBy { button, escape, altLeft, backspace, mouseBack };
    static const char* nameOf(BackBy way) {
        switch (way) {
            case BackBy::button:
                return "the title bar's back button";
            case BackBy::escape:
                return "Escape";
            case BackBy::altLeft:
                return "Alt+Left";
            case BackBy::backspace:
                return "Backspace";
            case BackBy::mouseBack:
                return "the mouse's back button";
        }
        return "";
    }
    // Makes the window the active one: keys and shortcuts go there only.
    void activate() {
        view->requestActivate();
        ASSERT_TRUE(processEventsUntil([&] { return view->isActive(); }, appearLimitMs));
    }
    // Goes back from the page shown the way `way` says.
    void pressBack(BackBy way) {
        if (way != BackBy::button) {
            ASSERT_NO_FATAL_FAILURE(activate());
        }
        const QPoint middle(view->width() / 2, view->height() / 2);
        switch (way) {
            case BackBy::button:
                clickItem(shownItem("backButton"));
                settle();
                return;
            case BackBy::escape:
                key(Qt::Key_Escape);
                return;
            case BackBy::altLeft:
                QTest::keyClick(view.get(), Qt::Key_Left, Qt::AltModifier);
                settle();
                return;
            case BackBy::backspace:
                key(Qt::Key_Backspace);
                return;
            case BackBy::mouseBack:
                QTest::mouseClick(view.get(), Qt::BackButton, Qt::NoModifier, middle);
                settle();
                return;
        }
    }

    MessageCapture messages;
    FakeSystemAppearance appearance;
    FakeAppLifecycle lifecycle;
    std::unique_ptr<RootView> root;

  private:
    static QQuickItem* firstShown(QQuickItem* at, const QString& name) {
        if (at == nullptr || !at->isVisible()) {
            return nullptr;
        }
        if (at->objectName() == name) {
            return at;
        }
        for (auto* child : at->childItems()) {
            if (auto* found = firstShown(child, name)) {
                return found;
            }
        }
        return nullptr;
    }
    static QQuickItem* firstShownWithText(QQuickItem* at, const QString& text) {
        if (at == nullptr || !at->isVisible()) {
            return nullptr;
        }
        if (at->property("text").toString() == text) {
            return at;
        }
        for (auto* child : at->childItems()) {
            if (auto* found = firstShownWithText(child, text)) {
                return found;
            }
        }
        return nullptr;
    }
    static void collectShown(QQuickItem* at, const QString& name, QList<QQuickItem*>& found) {
        if (at == nullptr || !at->isVisible()) {
            return;
        }
        if (at->objectName() == name) {
            found << at;
        }
        for (auto* child : at->childItems()) {
            collectShown(child, name, found);
        }
    }

    ProviderContainer* holders_ = nullptr;
    // The time stamp of the last wheel notch, in milliseconds.
    ulong wheelTime_ = 0;
};

}  // namespace velqor::testing
