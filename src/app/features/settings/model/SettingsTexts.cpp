/*
 * Maps settings values to what the pages display. The functions are stateless: those that need
 * wording take the Translations from the caller, and the others work from their arguments alone.
 * Enum values go through switches, while fragment packets are plain stored text and are matched as
 * strings.
 */
#include "features/settings/model/SettingsTexts.h"

#include "core/localization/Translations.h"

namespace velqor {

QString SettingsTexts::serviceMode(ServiceMode mode, const Translations& t) {
    const auto& modes = t.pages().settings().inbound().serviceModes();
    // Without a default case, compilers can warn when an enumerator is added but not handled here.
    // The return after the switch covers a value outside the enum and gives an empty text.
    switch (mode) {
        case ServiceMode::proxy:
            return modes.proxy();
        case ServiceMode::systemProxy:
            return modes.systemProxy();
        case ServiceMode::tun:
            return modes.tun();
    }
    return {};
}

QString SettingsTexts::warpDetourMode(WarpDetourMode mode, const Translations& t) {
    const auto& modes = t.pages().settings().warp().detourModes();
    switch (mode) {
        case WarpDetourMode::proxyOverWarp:
            return modes.proxyOverWarp();
        case WarpDetourMode::warpOverProxy:
            return modes.warpOverProxy();
    }
    return {};
}

// Matching is exact and case-sensitive. A value outside the known six comes back as it is, so the
// page still shows what is stored.
QString SettingsTexts::fragmentPackets(const QString& value, const Translations& t) {
    const auto& tricks = t.pages().settings().tlsTricks();
    if (value == QLatin1String("tlshello")) {
        return tricks.packetsTlsHello();
    }
    if (value == QLatin1String("1-1")) {
        return tricks.packets1_1();
    }
    if (value == QLatin1String("1-2")) {
        return tricks.packets1_2();
    }
    if (value == QLatin1String("1-3")) {
        return tricks.packets1_3();
    }
    if (value == QLatin1String("1-4")) {
        return tricks.packets1_4();
    }
    if (value == QLatin1String("1-5")) {
        return tricks.packets1_5();
    }
    return value;
}

// These are stored values, not labels. Keep them in step with the comparisons in
// `fragmentPackets`: a choice added only here would be displayed as its raw text.
QList<QString> SettingsTexts::fragmentPacketChoices() {
    return {QStringLiteral("tlshello"), QStringLiteral("1-1"), QStringLiteral("1-2"),
            QStringLiteral("1-3"),      QStringLiteral("1-4"), QStringLiteral("1-5")};
}

QString SettingsTexts::themeMode(AppThemeMode mode, const Translations& t) {
    const auto& modes = t.pages().settings().general().themeModes();
    switch (mode) {
        case AppThemeMode::system:
            return modes.system();
        case AppThemeMode::light:
            return modes.light();
        // Black shares the label of dark, so the text alone does not tell the two modes apart.
        case AppThemeMode::dark:
        case AppThemeMode::black:
            return modes.dark();
    }
    return {};
}

QString SettingsTexts::themeModeIcon(AppThemeMode mode) {
    switch (mode) {
        case AppThemeMode::system:
            return QStringLiteral("brightness_auto");
        case AppThemeMode::light:
            return QStringLiteral("light_mode");
        case AppThemeMode::dark:
        case AppThemeMode::black:
            return QStringLiteral("dark_mode");
    }
    return {};
}

QString SettingsTexts::actionAtClosing(ActionsAtClosing action, const Translations& t) {
    switch (action) {
        case ActionsAtClosing::ask:
            return t.dialogs().windowClosing().askEachTime();
        case ActionsAtClosing::hide:
            return t.common().hide();
        case ActionsAtClosing::exit:
            return t.common().exit();
    }
    return {};
}

// Three cases: an empty key gives `notSet`, "ABCDEFGH" (8 characters) gives bullets only, and
// "ABCDEFGHI" (9) gives the bullets followed by "FGHI".
QString SettingsTexts::maskedLicenseKey(const QString& key, const QString& notSet) {
    if (key.isEmpty()) {
        return notSet;
    }
    // The number of bullets is fixed, so it does not reveal how long the key is.
    const QString bullets(8, QChar(0x2022));
    // Four characters would be half or more of a key this short, so none are shown.
    if (key.size() <= 8) {
        return bullets;
    }
    return bullets + key.right(4);
}

// The payload has two lines: the profile title, then the caption with "#LAN only" appended as the
// entry's name. Building on `lanShareCaption` keeps the address in the code equal to the one
// displayed.
QString SettingsTexts::lanShareQrData(const QString& address, int port) {
    return QStringLiteral("#profile-title: LAN only\n") + lanShareCaption(address, port) +
           QStringLiteral("#LAN only");
}

QString SettingsTexts::lanShareCaption(const QString& address, int port) {
    // QString::number writes plain digits without locale grouping, so port 12334 stays "12334".
    return QStringLiteral("socks://") + address + QLatin1Char(':') + QString::number(port);
}

}  // namespace velqor
