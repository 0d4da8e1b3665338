/*
 * Checks the texts shown for stored settings by calling the functions of SettingsTexts with
 * default-constructed translations. Enum values map to fixed labels, fragment packet text is
 * translated where a label exists, and licence keys are masked. The last test pins the exact
 * content of the QR code for LAN sharing. The tests share no state.
 */
#include <gtest/gtest.h>

#include "core/localization/Translations.h"
#include "features/settings/model/SettingsTexts.h"

namespace velqor {
namespace {

TEST(SettingsTextsTest, ServiceModesAndDetourModes) {
    const Translations en;
    EXPECT_EQ(SettingsTexts::serviceMode(ServiceMode::proxy, en), "Proxy service only");
    EXPECT_EQ(SettingsTexts::serviceMode(ServiceMode::systemProxy, en), "Set system proxy");
    EXPECT_EQ(SettingsTexts::serviceMode(ServiceMode::tun, en), "VPN");
    EXPECT_EQ(SettingsTexts::warpDetourMode(WarpDetourMode::proxyOverWarp, en),
              "Detour proxies through WARP ");
    EXPECT_EQ(SettingsTexts::warpDetourMode(WarpDetourMode::warpOverProxy, en),
              "Detour WARP through proxies");
}

TEST(SettingsTextsTest, FragmentPacketsKnownChoicesAndAnyOtherTextAsStored) {
    const Translations en;
    EXPECT_EQ(SettingsTexts::fragmentPacketChoices(),
              (QList<QString>{"tlshello", "1-1", "1-2", "1-3", "1-4", "1-5"}));
    EXPECT_EQ(SettingsTexts::fragmentPackets("tlshello", en), "TLS Hello");
    EXPECT_EQ(SettingsTexts::fragmentPackets("1-4", en), "1-4");
    // This value is not among the choices, yet it comes back unchanged, so a stored value outside
    // the list still shows as it is.
    EXPECT_EQ(SettingsTexts::fragmentPackets("2-3", en), "2-3");
    EXPECT_EQ(SettingsTexts::fragmentPackets("", en), "");
}

TEST(SettingsTextsTest, ThemeModesAndCloseActions) {
    const Translations en;
    EXPECT_EQ(SettingsTexts::themeMode(AppThemeMode::system, en), "System default");
    EXPECT_EQ(SettingsTexts::themeMode(AppThemeMode::light, en), "Light mode");
    EXPECT_EQ(SettingsTexts::themeMode(AppThemeMode::dark, en), "Dark mode");
    // Black shares both label and icon with dark, so the two stored values look the same to the
    // user.
    EXPECT_EQ(SettingsTexts::themeMode(AppThemeMode::black, en), "Dark mode");
    EXPECT_EQ(SettingsTexts::themeModeIcon(AppThemeMode::black),
              SettingsTexts::themeModeIcon(AppThemeMode::dark));
    EXPECT_EQ(SettingsTexts::actionAtClosing(ActionsAtClosing::ask, en), "Ask each time");
    EXPECT_EQ(SettingsTexts::actionAtClosing(ActionsAtClosing::hide, en), "Hide");
    EXPECT_EQ(SettingsTexts::actionAtClosing(ActionsAtClosing::exit, en), "Exit");
}

TEST(SettingsTextsTest, LicenseKeyIsNeverShownInTheClear) {
    EXPECT_EQ(SettingsTexts::maskedLicenseKey("", "Not set"), "Not set");
    for (const QString key : {"a", "abcdefgh", "1a2b3c4d-5e6f7a8b-9c0d1e2f"}) {
        const QString shown = SettingsTexts::maskedLicenseKey(key, "Not set");
        EXPECT_FALSE(shown.contains(key)) << key.toStdString();
        // Eight bullets lead the text for a key of 1 character as for one of 26, and the size
        // limit of 12 leaves room for at most four more characters.
        EXPECT_TRUE(shown.startsWith(QString(8, QChar(0x2022))));
        EXPECT_LE(shown.size(), 12);
    }
    // Of a long key just the last four characters follow the bullets. The placeholder is empty
    // here and plays no part, since the key is not.
    EXPECT_EQ(SettingsTexts::maskedLicenseKey("1a2b3c4d-5e6f7a8b-9c0d1e2f", ""),
              QString(8, QChar(0x2022)) + "1e2f");
}

TEST(SettingsTextsTest, LanShareQrCode) {
    // The QR data adds a title line and a name after the address, while the caption holds the bare
    // address.
    EXPECT_EQ(SettingsTexts::lanShareQrData("192.168.1.23", 12334),
              "#profile-title: LAN only\nsocks://192.168.1.23:12334#LAN only");
    EXPECT_EQ(SettingsTexts::lanShareCaption("192.168.1.23", 12334), "socks://192.168.1.23:12334");
}

}  // namespace
}  // namespace velqor
