/*
 * Stands in for a real window with plain fields, so window-handling code can be exercised without
 * a window system. The calls that change the window append a line to `calls` and update the
 * matching field, which the query methods then read back; the badge label and the listener list
 * change without a line. A test can set the public fields directly, for example `canPlace`, to
 * choose what the queries answer. No state change notifies the listeners: events reach them only
 * through `emitEvent`.
 */
#pragma once

#include <QStringList>
#include <algorithm>
#include <vector>

#include "platform/window/WindowManager.h"

namespace velqor::testing {

// A window manager that keeps the window's state in fields and records every
// call in `calls`, e.g. "ready 868x668 center min 368x568", "setPosition 10,20",
// "maximize", "show", "focus", "hide", "minimize", "skipTaskbar true",
// "preventClose true", "destroy".
class FakeWindowManager : public platform::WindowManager {
  public:
    void ensureInitialized() override { calls << QStringLiteral("ensureInitialized"); }
    void waitUntilReadyToShow(const platform::WindowOptions& options) override {
        lastOptions = options;
        // The requested size takes effect at once, so getSize() reports it from here on instead of
        // the initial 800x600. Visibility is left to show().
        size = options.size;
        calls << QStringLiteral("ready %1x%2%3 min %4x%5")
                     .arg(options.size.width())
                     .arg(options.size.height())
                     .arg(options.center ? QStringLiteral(" center") : QString())
                     .arg(options.minimumSize.width())
                     .arg(options.minimumSize.height());
    }
    bool canPlaceWindows() const override { return canPlace; }
    void setPosition(const QPointF& value) override {
        calls << QStringLiteral("setPosition %1,%2").arg(value.x()).arg(value.y());
        // With `canPlace` false the attempt is still recorded, but `position` keeps its old value
        // and getPosition() answers nullopt.
        if (canPlace) {
            position = value;
        }
    }
    std::optional<QPointF> getPosition() const override {
        return canPlace ? std::optional<QPointF>(position) : std::nullopt;
    }
    QSizeF getSize() const override { return size; }
    void maximize() override {
        calls << QStringLiteral("maximize");
        maximized = true;
    }
    bool isMaximized() const override { return maximized; }
    void minimize() override {
        calls << QStringLiteral("minimize");
        minimized = true;
        // isVisible() still answers false here, because `minimized` overrides `visible`. Both
        // flags are then set until show() clears `minimized`, or hide() clears `visible`.
        visible = true;
    }
    void show() override {
        calls << QStringLiteral("show");
        visible = true;
        minimized = false;
    }
    void focus() override {
        calls << QStringLiteral("focus");
        focused = true;
    }
    void hide() override {
        calls << QStringLiteral("hide");
        visible = false;
    }
    bool isVisible() const override { return visible && !minimized; }
    void setSkipTaskbar(bool skip) override {
        calls << QStringLiteral("skipTaskbar %1").arg(skip ? "true" : "false");
        skipTaskbar = skip;
    }
    void setPreventClose(bool prevent) override {
        calls << QStringLiteral("preventClose %1").arg(prevent ? "true" : "false");
        preventClose = prevent;
    }
    void destroy() override {
        calls << QStringLiteral("destroy");
        destroyed = true;
    }
    void setBadgeLabel(const QString& label) override { badgeLabel = label; }
    void addListener(platform::WindowListener* listener) override { listeners.push_back(listener); }
    void removeListener(platform::WindowListener* listener) override {
        // Drops every entry for this listener, so one registered twice is gone after a single
        // call; an unknown listener changes nothing.
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }

    // Delivers an event to every listener.
    template <typename F>
    void emitEvent(F callback) {
        // Iterates over a copy because a callback may add or remove listeners, which would
        // invalidate iterators into `listeners`. A listener removed during the round is therefore
        // still called and has to stay alive until the round ends.
        const auto copy = listeners;
        for (auto* listener : copy) {
            (listener->*callback)();
        }
    }

    QStringList calls;
    platform::WindowOptions lastOptions;
    bool canPlace = true;
    QPointF position;
    QSizeF size{800, 600};
    bool maximized = false;
    bool minimized = false;
    bool visible = false;
    bool focused = false;
    bool skipTaskbar = false;
    bool preventClose = false;
    bool destroyed = false;
    QString badgeLabel;
    std::vector<platform::WindowListener*> listeners;
};

}  // namespace velqor::testing
