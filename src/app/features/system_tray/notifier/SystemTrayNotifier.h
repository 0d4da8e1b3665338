#pragma once

#include <QCoro/QCoroTask>
#include <memory>
#include <vector>

#include "core/logger/AppLogger.h"
#include "core/state/AsyncNotifier.h"
#include "platform/tray/TrayListener.h"
#include "platform/tray/TrayManager.h"

namespace velqor {

// The tray icon, its tooltip, the dock badge and the context menu, rebuilt
// in full whenever the language, the active outbound's delay, the
// connection state or the service mode changes (TrayPresentation decides
// what they show). It is the tray's listener: a left click shows or hides
// the window, a right click opens the menu, and the menu connects or
// disconnects, switches the service mode or quits. Its value is whether an
// icon is shown: false where the desktop has no tray, which it logs once
// and then leaves alone. Logs on "SystemTrayNotifier".
//
// A build overtaken by a newer one sets nothing, so the newest inputs are
// what the tray ends up showing.
class SystemTrayNotifier : public AsyncNotifier<bool>,
                           public platform::TrayListener,
                           private AppLogger<SystemTrayNotifier> {
    Q_OBJECT

  public:
    using AppLogger::logger;
    ~SystemTrayNotifier() override;

    void onTrayIconMouseDown() override;
    void onTrayIconRightMouseDown() override;
    void onTrayMenuItemClick(const platform::TrayMenuItem& item) override;

    // What choosing the menu item `key` does; completes when its operation has.
    QCoro::Task<void> handleMenuItem(QString key);

    // The resource path of an image under the application's assets.
    static QString assetPath(const QString& relative);
    // The menu with each item's icon (named relative to the assets' root,
    // as TrayPresentation names them) turned into its resource path.
    static std::vector<platform::TrayMenuItem> withAssetIcons(
        std::vector<platform::TrayMenuItem> items);

  protected:
    QCoro::Task<bool> build() override;

  private:
    std::shared_ptr<platform::TrayManager> tray_;
    bool listenerRegistered_ = false;
    bool noTrayLogged_ = false;
};

}  // namespace velqor
