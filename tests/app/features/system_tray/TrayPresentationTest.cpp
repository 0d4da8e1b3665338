/*
 * Checks how connection status, measured delay, service mode, language and a dark desktop turn
 * into the tray's icon, tooltip, badge and menu. The first test sends a table of statuses through
 * TrayPresentation::of with English texts and looks at the connection entry. The second builds
 * just the menu through menuOf for three modes, and the third loads a French table from a
 * temporary directory and passes the result to of. Menu entries are addressed by position, so the
 * expectations depend on the order connection, modes, separator, quit.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "core/localization/AppLocale.h"
#include "core/localization/LocaleTableStore.h"
#include "core/localization/Translations.h"
#include "features/system_tray/model/TrayPresentation.h"
#include "support/RunTask.h"

namespace velqor {
namespace {

using TrayItem = platform::TrayMenuItem;

// One row of the table: status, delay and dark go into TrayPresentation::of, and the fields from
// icon on are expected back. Rows are filled by position, so a field added in the middle shifts
// the values after it.
struct PresentationCase {
    const char* what;
    ConnectionStatus status;
    int delay;
    bool dark;
    QString icon;
    QString toolTip;
    QString badge;
    QString connectionLabel;
    bool connectionDisabled;
};

TEST(TrayPresentation, StatusDelayAndAppearanceDecideIconTooltipBadgeAndConnectionItem) {
    const auto connected = ConnectionStatus::connected();
    const auto failed = ConnectionStatus::disconnected(
        ConnectionFailure{UnexpectedConnectionFailure::ofText(QStringLiteral("boom"))});
    // A connected status is shown as connected for delays from 1 to 64999. With 0, -1 or 65000 the
    // tray looks just as it does while connecting: disabled entry, "-ms" badge. The dark flag
    // changes the icon in the disconnected rows but not in the connected row (1 ms) or the
    // connecting one, which are dark too.
    const std::vector<PresentationCase> cases{
        {"no delay measured yet", connected, 0, false, "assets/images/tray_icon_disconnected.png",
         "Velqor - Connecting...", "-ms", "Connecting...", true},
        {"negative delay", connected, -1, false, "assets/images/tray_icon_disconnected.png",
         "Velqor - Connecting...", "-ms", "Connecting...", true},
        {"delay at the limit", connected, 65000, false, "assets/images/tray_icon_disconnected.png",
         "Velqor - Connecting...", "-ms", "Connecting...", true},
        {"just below the limit", connected, 64999, false, "assets/images/tray_icon_connected.png",
         "Velqor - Connected : 64999ms", "64999ms", "Disconnect", false},
        {"one millisecond", connected, 1, true, "assets/images/tray_icon_connected.png",
         "Velqor - Connected : 1ms", "1ms", "Disconnect", false},
        {"disconnected, light desktop", ConnectionStatus::disconnected(), 120, false,
         "assets/images/tray_icon.png", "Velqor - Tap to connect", "-ms", "Connect", false},
        {"disconnected, dark desktop", ConnectionStatus::disconnected(), 0, true,
         "assets/images/tray_icon_dark.png", "Velqor - Tap to connect", "-ms", "Connect", false},
        {"stopped by a failure", failed, 0, true, "assets/images/tray_icon_dark.png",
         "Velqor - Tap to connect", "-ms", "Connect", false},
        {"connecting", ConnectionStatus::connecting(), 80, true,
         "assets/images/tray_icon_disconnected.png", "Velqor - Connecting...", "-ms",
         "Connecting...", true},
        {"disconnecting", ConnectionStatus::disconnecting(), 80, false,
         "assets/images/tray_icon_disconnected.png", "Velqor - Disconnecting...", "-ms",
         "Disconnecting...", true},
    };
    // No table is loaded here: default-constructed Translations already carry the English texts.
    const Translations english;
    for (const auto& c : cases) {
        const auto shown =
            TrayPresentation::of(c.status, c.delay, ServiceMode::proxy, english, c.dark);
        EXPECT_EQ(shown.iconPath, c.icon) << c.what;
        EXPECT_EQ(shown.toolTip, c.toolTip) << c.what;
        EXPECT_EQ(shown.badge, c.badge) << c.what;
        // This has to stop the test, because the indexing below would read past the end of a
        // shorter menu.
        ASSERT_EQ(shown.menu.size(), 4u) << c.what;
        EXPECT_EQ(shown.menu[0].key, QStringLiteral("connection")) << c.what;
        EXPECT_EQ(shown.menu[0].label, c.connectionLabel) << c.what;
        EXPECT_EQ(shown.menu[0].disabled, c.connectionDisabled) << c.what;
    }
}

TEST(TrayPresentation, MenuHoldsConnectionModesSeparatorAndQuitWithOnlyTheCurrentModeChecked) {
    const Translations english;
    for (const ServiceMode mode :
         {ServiceMode::proxy, ServiceMode::systemProxy, ServiceMode::tun}) {
        const auto menu = TrayPresentation::menuOf(ConnectionStatus::disconnected(), mode, english);
        ASSERT_EQ(menu.size(), 4u);
        EXPECT_EQ(menu[1].type, TrayItem::Type::submenu);
        // The parent entry and the separator carry no key, unlike the connection, mode and quit
        // entries.
        EXPECT_FALSE(menu[1].key.has_value());
        EXPECT_EQ(menu[1].label, "Service mode");
        EXPECT_EQ(menu[1].iconPath, "assets/images/tray_icon.ico");
        EXPECT_FALSE(menu[1].disabled);
        EXPECT_EQ(menu[2].type, TrayItem::Type::separator);
        EXPECT_FALSE(menu[2].key.has_value());
        EXPECT_TRUE(menu[2].disabled);
        EXPECT_EQ(menu[3].key, QStringLiteral("quit"));
        EXPECT_EQ(menu[3].label, "Quit");
        EXPECT_FALSE(menu[3].disabled);

        const auto& modes = menu[1].submenu;
        ASSERT_EQ(modes.size(), 3u);
        const QStringList keys{"proxy", "systemProxy", "tun"};
        const QStringList labels{"Proxy service only", "Set system proxy", "VPN"};
        for (int i = 0; i < 3; ++i) {
            const auto& item = modes[static_cast<size_t>(i)];
            EXPECT_EQ(item.key, keys[i]);
            EXPECT_EQ(item.label, labels[i]);
            EXPECT_EQ(item.type, TrayItem::Type::checkbox);
            EXPECT_FALSE(item.disabled);
            // The comparison relies on the numeric values of ServiceMode following the order of
            // keys. For tun the value must be 2, so item 2 is checked and items 0 and 1 are not;
            // reordering the enumerators would break this.
            EXPECT_EQ(item.checked, i == static_cast<int>(mode)) << keys[i].toStdString();
        }
        QStringList ids;
        for (const auto& item : menu) {
            ids << item.id;
        }
        for (const auto& item : modes) {
            ids << item.id;
        }
        // removeDuplicates returns how many entries it took out, so 0 means that the 4 top-level
        // and 3 mode identifiers, 7 in all, differ from one another.
        EXPECT_EQ(ids.removeDuplicates(), 0) << "identifiers are unique in the menu";
    }
}

TEST(TrayPresentation, LabelsFollowTheLanguageAndVpnStaysFixed) {
    // The directory is deleted when this object goes out of scope, so it has to live as long as
    // the store that reads from it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("fr.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The table does hold a text for tun, "Tunnel". The label expected below is still "VPN", which
    // shows that this text is not used for the tray entry.
    file.write(R"json({
      "common": {"quit": "Quitter"},
      "connection": {"connected": "Connecté", "disconnect": "Déconnecter"},
      "pages": {"settings": {"inbound": {
        "serviceMode": "Mode de service",
        "serviceModes": {"proxy": "Proxy seul", "systemProxy": "Proxy du système", "tun": "Tunnel"}
      }}}
    })json");
    // Closing writes out buffered data; without it the store could read an empty or cut-off file.
    file.close();
    LocaleTableStore store(dir.path());
    const auto built = testing::runTask(AppLocale(AppLocale::fr).build(store));
    ASSERT_TRUE(built.has_value()) << built.error().message().toStdString();
    // The first star unwraps the result and the second follows the pointer inside it. french
    // refers to what built holds, so built must stay alive while french is used.
    const auto& french = **built;

    // A delay of 42 lies inside the range that counts as connected, so the tooltip takes the
    // translated "connected" text and the entry offers to disconnect.
    const auto shown =
        TrayPresentation::of(ConnectionStatus::connected(), 42, ServiceMode::tun, french, false);
    EXPECT_EQ(shown.toolTip, "Velqor - Connecté : 42ms");
    EXPECT_EQ(shown.badge, "42ms");
    EXPECT_EQ(shown.menu[0].label, "Déconnecter");
    EXPECT_EQ(shown.menu[1].label, "Mode de service");
    EXPECT_EQ(shown.menu[3].label, "Quitter");
    ASSERT_EQ(shown.menu[1].submenu.size(), 3u);
    EXPECT_EQ(shown.menu[1].submenu[0].label, "Proxy seul");
    EXPECT_EQ(shown.menu[1].submenu[1].label, "Proxy du système");
    EXPECT_EQ(shown.menu[1].submenu[2].label, "VPN");
    EXPECT_TRUE(shown.menu[1].submenu[2].checked);
}

}  // namespace
}  // namespace velqor
