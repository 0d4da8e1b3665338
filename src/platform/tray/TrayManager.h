#pragma once

#include <QString>
#include <tl/expected.hpp>
#include <vector>

#include "platform/tray/TrayListener.h"
#include "platform/tray/TrayMenuItem.h"

namespace velqor::platform {

// The system tray (the notification area of the desktop panel): one icon of
// the application with a tooltip and a context menu.
class TrayManager {
  public:
    virtual ~TrayManager() = default;
    // Whether the desktop shows tray icons at all (plain GNOME, offscreen and
    // Xvfb sessions do not).
    virtual bool isAvailable() const = 0;

    // Shows the icon with the colour image at `path` (a file or a resource
    // path), used as it is, not recoloured by the desktop. The error text when
    // the image cannot be read.
    virtual tl::expected<void, QString> setIcon(const QString& path) = 0;
    virtual tl::expected<void, QString> setToolTip(const QString& text) = 0;
    // Replaces the whole context menu.
    virtual tl::expected<void, QString> setContextMenu(const std::vector<TrayMenuItem>& items) = 0;
    // Opens the context menu at the pointer without raising the application.
    virtual void popUpContextMenu() = 0;
    // A notification from the icon (a balloon or the desktop's notification);
    // nothing while no icon is shown.
    virtual void showMessage(const QString& title, const QString& message) = 0;

    virtual void addListener(TrayListener* listener) = 0;
    virtual void removeListener(TrayListener* listener) = 0;

    // Removes the application's tray icon, if one is shown.
    virtual void destroy() = 0;
};

}  // namespace velqor::platform
