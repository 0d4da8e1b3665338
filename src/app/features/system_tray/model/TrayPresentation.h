#pragma once

#include <QString>
#include <vector>

#include "features/connection/model/ConnectionStatus.h"
#include "features/settings/model/ServiceMode.h"
#include "platform/tray/TrayMenuItem.h"

namespace velqor {

class Translations;

// What the tray shows for one state of the connection: the icon's image, the
// tooltip, the dock badge and the context menu. A pure function of its
// inputs; SystemTrayNotifier hands the result to the platform.
struct TrayPresentation {
    // The tray images, relative to the application's assets root.
    static constexpr auto kIconLight = "assets/images/tray_icon.png";
    static constexpr auto kIconDark = "assets/images/tray_icon_dark.png";
    static constexpr auto kIconBusy = "assets/images/tray_icon_disconnected.png";
    static constexpr auto kIconConnected = "assets/images/tray_icon_connected.png";
    static constexpr auto kServiceModeIcon = "assets/images/tray_icon.ico";
    // A measured delay is believable below this many milliseconds.
    static constexpr int kDelayLimit = 65000;

    QString iconPath;
    QString toolTip;
    QString badge;
    std::vector<platform::TrayMenuItem> menu;

    // The status the tray shows: connected without a believable delay (0 or
    // less, or kDelayLimit and more) counts as still connecting.
    static ConnectionStatus shownStatus(const ConnectionStatus& status, int delay);

    static QString iconOf(const ConnectionStatus& shown, bool darkAppearance);
    static QString toolTipOf(const ConnectionStatus& shown, int delay, const Translations& t);
    static QString badgeOf(const ConnectionStatus& shown, int delay);
    static std::vector<platform::TrayMenuItem> menuOf(const ConnectionStatus& shown,
                                                      ServiceMode mode, const Translations& t);

    // Everything at once, from the connection's own status.
    static TrayPresentation of(const ConnectionStatus& status, int delay, ServiceMode mode,
                               const Translations& t, bool darkAppearance);
};

}  // namespace velqor
