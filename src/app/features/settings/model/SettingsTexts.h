#pragma once

#include <QList>
#include <QString>

#include "core/theme/AppThemeMode.h"
#include "features/settings/model/ServiceMode.h"
#include "features/window/model/ActionsAtClosing.h"
#include "singbox/model/WarpDetourMode.h"

namespace velqor {

class Translations;

// The display texts of the values the settings pages offer.
class SettingsTexts {
  public:
    // "Proxy service only", "Set system proxy", "VPN".
    static QString serviceMode(ServiceMode mode, const Translations& t);
    static QString warpDetourMode(WarpDetourMode mode, const Translations& t);
    // "TLS Hello" for "tlshello", "1-1" to "1-5" for theirs, any other
    // stored text unchanged.
    static QString fragmentPackets(const QString& value, const Translations& t);
    // The six fragment-packet choices, in display order.
    static QList<QString> fragmentPacketChoices();
    // `dark` and `black` are both "Dark mode".
    static QString themeMode(AppThemeMode mode, const Translations& t);
    // The icon of the theme tile for a mode.
    static QString themeModeIcon(AppThemeMode mode);
    static QString actionAtClosing(ActionsAtClosing action, const Translations& t);

    // A stored WARP licence key as the page shows it: "Not set" (`notSet`)
    // when empty, otherwise bullets and at most the last four characters of
    // a key longer than eight; never the key in the clear.
    static QString maskedLicenseKey(const QString& key, const QString& notSet);

    // The QR payload and caption of the local-network proxy address.
    static QString lanShareQrData(const QString& address, int port);
    static QString lanShareCaption(const QString& address, int port);
};

}  // namespace velqor
