/*
 * Works out everything the tray displays from a connection status, a delay, a service mode and the
 * translations, keeping no state. of() first turns the raw status into the shown one and gives
 * that same value to the icon, tooltip, badge and menu builders, so the four agree. The builders
 * do not judge the delay themselves, so a caller that uses them directly has to pass a status that
 * went through shownStatus().
 */
#include "features/system_tray/model/TrayPresentation.h"

#include "core/localization/Translations.h"
#include "core/utils/EnumNames.h"
#include "features/settings/model/SettingsTexts.h"

namespace velqor {

namespace {
using TrayItem = platform::TrayMenuItem;

// Names what a click would do while connected or disconnected, and the progress while switching.
// Whatever is not one of the three tested states gets the connect text.
QString connectionLabel(const ConnectionStatus& shown, const Translations& t) {
    const auto& texts = t.connection();
    if (shown.is<ConnectionStatus::Connecting>()) {
        return texts.connecting();
    }
    if (shown.is<ConnectionStatus::Connected>()) {
        return texts.disconnect();
    }
    if (shown.is<ConnectionStatus::Disconnecting>()) {
        return texts.disconnecting();
    }
    return texts.connect();
}

bool isSwitching(const ConnectionStatus& shown) {
    return shown.is<ConnectionStatus::Connecting>() || shown.is<ConnectionStatus::Disconnecting>();
}
}  // namespace

ConnectionStatus TrayPresentation::shownStatus(const ConnectionStatus& status, int delay) {
    // While connected, a delay of 120 keeps the status, but 0 and 65000 both give connecting.
    // Other statuses pass through whatever the delay is.
    if (status.is<ConnectionStatus::Connected>() && (delay <= 0 || delay >= kDelayLimit)) {
        return ConnectionStatus::connecting();
    }
    return status;
}

QString TrayPresentation::iconOf(const ConnectionStatus& shown, bool darkAppearance) {
    if (shown.is<ConnectionStatus::Connected>()) {
        return QString::fromLatin1(kIconConnected);
    }
    if (isSwitching(shown)) {
        return QString::fromLatin1(kIconBusy);
    }
    // The appearance matters only here; the connected and busy images are the same in light and
    // dark.
    return QString::fromLatin1(darkAppearance ? kIconDark : kIconLight);
}

QString TrayPresentation::toolTipOf(const ConnectionStatus& shown, int delay,
                                    const Translations& t) {
    QString text = t.common().appTitle() + QStringLiteral(" - ") + shown.present(t);
    // A connected status with a delay of 120 ends the text with " : 120ms". In other states the
    // delay is left out.
    if (shown.is<ConnectionStatus::Connected>()) {
        text += QStringLiteral(" : %1ms").arg(delay);
    }
    return text;
}

QString TrayPresentation::badgeOf(const ConnectionStatus& shown, int delay) {
    // Gives "120ms" for a connected status with a delay of 120, and the fixed "-ms" otherwise.
    return shown.is<ConnectionStatus::Connected>() ? QStringLiteral("%1ms").arg(delay)
                                                   : QStringLiteral("-ms");
}

std::vector<platform::TrayMenuItem> TrayPresentation::menuOf(const ConnectionStatus& shown,
                                                             ServiceMode mode,
                                                             const Translations& t) {
    std::vector<TrayItem> modes;
    for (const ServiceMode value : enumValues<ServiceMode>()) {
        // The enum's name serves as the key, so the click handler can turn it back into a mode
        // without a table of its own.
        const QString key = enumName(value);
        modes.push_back(TrayItem{
            .id = QStringLiteral("mode-") + key,
            .key = key,
            .type = TrayItem::Type::checkbox,
            // The tunnel reads "VPN" in every language.
            .label = value == ServiceMode::tun ? QStringLiteral("VPN")
                                               : SettingsTexts::serviceMode(value, t),
            .checked = value == mode,
        });
    }
    // The connection entry is disabled while switching, so it offers no toggle in the middle of a
    // change. The submenu's own entry and the separator are given no key, because they stand for
    // no action.
    return {
        TrayItem{.id = QStringLiteral("connection"),
                 .key = QStringLiteral("connection"),
                 .label = connectionLabel(shown, t),
                 .disabled = isSwitching(shown)},
        TrayItem{.id = QStringLiteral("serviceMode"),
                 .type = TrayItem::Type::submenu,
                 .label = t.pages().settings().inbound().serviceMode(),
                 .iconPath = QString::fromLatin1(kServiceModeIcon),
                 .submenu = std::move(modes)},
        TrayItem{
            .id = QStringLiteral("separator"), .type = TrayItem::Type::separator, .disabled = true},
        TrayItem{.id = QStringLiteral("quit"),
                 .key = QStringLiteral("quit"),
                 .label = t.common().quit()},
    };
}

TrayPresentation TrayPresentation::of(const ConnectionStatus& status, int delay, ServiceMode mode,
                                      const Translations& t, bool darkAppearance) {
    const ConnectionStatus shown = shownStatus(status, delay);
    return TrayPresentation{.iconPath = iconOf(shown, darkAppearance),
                            .toolTip = toolTipOf(shown, delay, t),
                            .badge = badgeOf(shown, delay),
                            .menu = menuOf(shown, mode, t)};
}

}  // namespace velqor
