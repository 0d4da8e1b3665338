#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

#include "platform/window/WindowListener.h"
#include "platform/window/WindowOptions.h"

namespace velqor::platform {

// The main window as the application drives it: geometry, visibility, the
// close button and window events. Sizes and positions are in logical pixels;
// a position is the top-left corner of the window's frame.
class WindowManager {
  public:
    virtual ~WindowManager() = default;

    virtual void ensureInitialized() = 0;
    // Sizes the window (centred when asked) and sets its minimum size; the
    // window stays hidden.
    virtual void waitUntilReadyToShow(const WindowOptions& options) = 0;

    // Whether this platform lets an application read and set its window's
    // position (Wayland does not).
    virtual bool canPlaceWindows() const = 0;
    // Does nothing where windows cannot be placed.
    virtual void setPosition(const QPointF& position) = 0;
    // None where windows cannot be placed.
    virtual std::optional<QPointF> getPosition() const = 0;
    virtual QSizeF getSize() const = 0;

    // Maximises the window without showing it when it is hidden.
    virtual void maximize() = 0;
    virtual bool isMaximized() const = 0;
    // Shows the window minimised (the stand-in for hiding where no system tray
    // can bring a hidden window back).
    virtual void minimize() = 0;

    // Shows the window (restoring it when minimised) without taking the
    // keyboard focus.
    virtual void show() = 0;
    virtual void focus() = 0;
    virtual void hide() = 0;
    // Shown and not minimised.
    virtual bool isVisible() const = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    // While set, a close request reaches the listeners instead of closing the window.
    virtual void setPreventClose(bool prevent) = 0;
    // Closes the window for good and ends the application.
    virtual void destroy() = 0;

    // The text on the application's dock icon; empty for none.
    virtual void setBadgeLabel(const QString& label) = 0;

    virtual void addListener(WindowListener* listener) = 0;
    virtual void removeListener(WindowListener* listener) = 0;
};

}  // namespace velqor::platform
