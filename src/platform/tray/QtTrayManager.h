#pragma once

#include <memory>
#include <vector>

#include "platform/tray/TrayManager.h"

class QMenu;
class QSystemTrayIcon;

namespace velqor::platform {

// The tray through QSystemTrayIcon: the icon is made at the first setIcon
// and shown from then on; the context menu is a QMenu of (checkable)
// actions. The icon's trigger (a left click) and its context request (a
// right click) reach the listeners, as does every chosen menu item.
class QtTrayManager : public TrayManager {
  public:
    QtTrayManager();
    ~QtTrayManager() override;

    bool isAvailable() const override;
    tl::expected<void, QString> setIcon(const QString& path) override;
    tl::expected<void, QString> setToolTip(const QString& text) override;
    tl::expected<void, QString> setContextMenu(const std::vector<TrayMenuItem>& items) override;
    void popUpContextMenu() override;
    void showMessage(const QString& title, const QString& message) override;
    void addListener(TrayListener* listener) override;
    void removeListener(TrayListener* listener) override;
    void destroy() override;

    // Whether an icon is on show.
    bool hasIcon() const;
    // The context menu as last set; null before the first one and after destroy().
    QMenu* contextMenu() const { return menu_.get(); }

  private:
    void ensureIcon();
    void fillMenu(QMenu& menu, const std::vector<TrayMenuItem>& items);
    template <typename F>
    void notify(F callback);

    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::vector<TrayListener*> listeners_;
};

}  // namespace velqor::platform
