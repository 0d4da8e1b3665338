/*
 * Checks the settings pages through their models, without any real widgets. A test builds a page,
 * finds a tile by its title, toggles or taps it and then compares the stored option with what the
 * tile shows. A tap that opens a dialog stays pending until the dialog is answered, so tests hold
 * the task from tapOpen, answer the dialog taken from window, and only then run the task to its
 * end. Option values, the fake network and the recorded repository calls come from the shared
 * fixture.
 */
#include <gtest/gtest.h>

#include "app/features/settings/widget/SettingsPagesFixture.h"
#include "core/preferences/ThemePreferencesProvider.h"
#include "features/common/widget/ActionsAtClosingDialogModel.h"
#include "features/common/widget/QrCodeDialogModel.h"
#include "features/connection/data/ConnectionPreferences.h"
#include "features/settings/widget/GeneralPageModel.h"
#include "features/settings/widget/InboundOptionsPageModel.h"
#include "features/settings/widget/RouteOptionsPageModel.h"
#include "features/settings/widget/SmartProxyDomainsDialogModel.h"
#include "features/settings/widget/TlsTricksPageModel.h"
#include "features/window/data/WindowPreferences.h"
#include "support/EventLoop.h"

namespace velqor::testing {
namespace {

using OptionPagesTest = SettingsPagesFixture;

// Collects the row titles in page order, so one comparison covers both presence and order. The
// cast is unchecked: every object in tiles() has to be a PreferenceTile.
QStringList titles(const PreferencePageModel& page) {
    QStringList list;
    for (auto* object : page.tiles()) {
        list << static_cast<PreferenceTile*>(object)->title();
    }
    return list;
}

TEST_F(OptionPagesTest, GeneralPageRowsAndTheMemoryLimitShownInverted) {
    auto page = this->page<GeneralPageModel>();
    EXPECT_EQ(titles(*page), (QStringList{"Theme mode", "Enable analytics", "Action at closing",
                                          "Start at login", "Start minimized", "Memory limit"}));
    EXPECT_EQ(page->tile("Theme mode")->subtitle(), "System default");
    EXPECT_EQ(page->tile("Action at closing")->subtitle(), "Ask each time");

    auto* memory = page->tile("Memory limit");
    // The option says disable while the row says limit, so the two are opposites: true in storage
    // is an unchecked row, and checking the row stores false.
    EXPECT_TRUE(value(ConnectionPreferences::disableMemoryLimit)) << "unset reads as true";
    EXPECT_FALSE(memory->isChecked());
    runTask(memory->toggleAsync(true));
    EXPECT_FALSE(value(ConnectionPreferences::disableMemoryLimit));
    EXPECT_TRUE(memory->isChecked());
    runTask(memory->toggleAsync(false));
    EXPECT_TRUE(value(ConnectionPreferences::disableMemoryLimit));
    EXPECT_FALSE(memory->isChecked());

    runTask(page->tile("Start minimized")->toggleAsync(true));
    EXPECT_TRUE(value(WindowPreferences::silentStart));

    // Each row has an icon of its own, whatever icon the theme mode shows.
    for (const auto mode : {AppThemeMode::system, AppThemeMode::light, AppThemeMode::black}) {
        runTask(holders->notifier(themePreferencesProvider).changeThemeMode(mode));
        QStringList icons;
        for (auto* object : page->tiles()) {
            icons << static_cast<PreferenceTile*>(object)->icon();
        }
        // removeDuplicates returns how many entries it took out, so 0 means that all icons differ.
        // The loop repeats this because the theme row's icon changes with the mode and could clash
        // with another row in just one of them.
        EXPECT_EQ(icons.removeDuplicates(), 0) << icons.join(' ').toStdString();
    }
}

TEST_F(OptionPagesTest, ThemePickerOffersSystemLightAndDarkAndStoresBlack) {
    auto page = this->page<GeneralPageModel>();
    auto tap = tapOpen(page->tile("Theme mode"));
    auto* picker = window.last<SettingPickerDialogModel>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->labels(), (QStringList{"System default", "Light mode", "Dark mode"}));
    EXPECT_EQ(picker->selectedIndex(), 0);
    // Index 2 is the "Dark mode" entry. It stores black, not dark, and the subtitle still reads
    // "Dark mode" because both values have that label.
    picker->choose(2);
    runTask(tap);
    EXPECT_EQ(holders->read(themePreferencesProvider), AppThemeMode::black);
    EXPECT_EQ(page->tile("Theme mode")->subtitle(), "Dark mode");
}

TEST_F(OptionPagesTest, CloseActionTileOpensTheActionAtClosingDialog) {
    auto page = this->page<GeneralPageModel>();
    auto* tile = page->tile("Action at closing");

    auto cancelled = tapOpen(tile);
    auto* dialog = window.last<ActionsAtClosingDialogModel>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->selectedIndex(), 0) << "ask is the current action";
    dialog->dismiss();
    runTask(cancelled);
    // The tile showed the default before the dialog opened. Dismissing must not write that default
    // into storage, so the key itself has to be absent, not just the value unchanged.
    EXPECT_FALSE(platform.plain->values.contains(QStringLiteral("action_at_close")))
        << "nothing stored";
    EXPECT_EQ(tile->subtitle(), "Ask each time");

    auto chosen = tapOpen(tile);
    window.last<ActionsAtClosingDialogModel>()->choose(1);
    runTask(chosen);
    EXPECT_EQ(holders->read(WindowPreferences::actionAtClose), ActionsAtClosing::hide);
    EXPECT_EQ(tile->subtitle(), "Hide");
}

TEST_F(OptionPagesTest, ProxyPortRefusesOutOfRangeAndStoresAValidPort) {
    auto page = this->page<InboundOptionsPageModel>();
    EXPECT_EQ(titles(*page),
              (QStringList{"Service mode", "Proxy port", "Share VPN in local network"}));
    auto* port = page->tile("Proxy port");
    EXPECT_EQ(port->subtitle(), "12334") << "no presentValue: the number itself";

    // One above the highest port, 65535, then zero, then text that is no number. Each is refused
    // without a change, so the next round again opens with 12334.
    for (const QString typed : {"65536", "0", "12ab"}) {
        auto tap = tapOpen(port);
        auto* input = window.last<SettingInputDialogModel>();
        ASSERT_NE(input, nullptr);
        EXPECT_TRUE(input->digitsOnly());
        EXPECT_EQ(input->initialText(), "12334");
        // The text goes straight to the model, past any digit filter of an input field, so "12ab"
        // tests the refusal by the model itself.
        input->ok(typed);
        runTask(tap);
        EXPECT_EQ(value(ConfigOptions::mixedPort), 12334) << typed.toStdString();
    }

    auto tap = tapOpen(port);
    window.last<SettingInputDialogModel>()->ok("1080");
    runTask(tap);
    EXPECT_EQ(value(ConfigOptions::mixedPort), 1080);
    EXPECT_EQ(port->subtitle(), "1080");
}

TEST_F(OptionPagesTest, ServiceModePickerListsTheModesInOrderWithTheStoredOneMarked) {
    // Stored before the page is built, so that the picker has to mark an entry other than the
    // first or the default.
    setMode(ServiceMode::tun);
    auto page = this->page<InboundOptionsPageModel>();
    auto* mode = page->tile("Service mode");
    EXPECT_EQ(mode->subtitle(), "VPN");
    auto tap = tapOpen(mode);
    auto* picker = window.last<SettingPickerDialogModel>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->labels(), (QStringList{"Proxy service only", "Set system proxy", "VPN"}));
    EXPECT_EQ(picker->selectedIndex(), 2);
    picker->choose(0);
    runTask(tap);
    EXPECT_EQ(value(ConfigOptions::serviceMode), ServiceMode::proxy);

    // The stored mode is proxy by now, which differs from the default, so the reset has a visible
    // effect.
    auto reset = tapOpen(mode);
    window.last<SettingPickerDialogModel>()->reset();
    runTask(reset);
    // The outcome of the wait is not checked here; if the default never arrives, the comparison
    // below reports it.
    processEventsUntil(
        [&] { return value(ConfigOptions::serviceMode) == ServiceMode::systemProxy; }, 2000);
    EXPECT_EQ(value(ConfigOptions::serviceMode), ServiceMode::systemProxy) << "the default";
}

TEST_F(OptionPagesTest, ADisabledTileOpensNoDialog) {
    auto page = this->page<TlsTricksPageModel>();
    auto* size = page->tile("Fragment size");
    ASSERT_FALSE(size->isEnabled());
    // No dialog should open, so the tap is run directly and must end without an answer from the
    // user.
    runTask(size->tapAsync());
    EXPECT_TRUE(window.shown.empty());
}

TEST_F(OptionPagesTest, LanSharingWhileDisconnectedStoresAndShowsTheQrCode) {
    network->wifi = "192.168.1.23";
    // There is no active profile, so the connection stays down while sharing is switched on.
    profiles->add(std::nullopt);
    auto page = this->page<InboundOptionsPageModel>();
    auto* lan = page->tile("Share VPN in local network");
    EXPECT_FALSE(lan->isChecked());

    // The toggle stays pending while the QR dialog is open, so it is held as a task and the event
    // loop runs until the dialog appears. Running it to its end here would leave nobody to dismiss
    // the dialog.
    auto on = SharedTask<void>(lan->toggleAsync(true));
    processEventsUntil([&] { return window.last<QrCodeDialogModel>() != nullptr; }, 2000);
    auto* qr = window.last<QrCodeDialogModel>();
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->data(), "#profile-title: LAN only\nsocks://192.168.1.23:12334#LAN only");
    EXPECT_EQ(qr->message(), "socks://192.168.1.23:12334");
    qr->dismiss();
    runTask(on);
    EXPECT_TRUE(value(ConfigOptions::allowConnectionFromLan));
    EXPECT_TRUE(lan->isChecked());
    // The filter matches part of a text, so this rules out disconnect and reconnect calls as well
    // as connect.
    EXPECT_TRUE(repository->calls.filter("connect").isEmpty()) << "nothing connects";

    runTask(lan->toggleAsync(false));
    EXPECT_FALSE(value(ConfigOptions::allowConnectionFromLan));
    EXPECT_EQ(window.shown.size(), 1u) << "switching off shows nothing";
}

TEST_F(OptionPagesTest, LanSharingWithoutWifiShowsNothingAndReconnectsARunningConnection) {
    const auto p1 = profile("p1");
    connectedWith(p1);
    auto page = this->page<InboundOptionsPageModel>();
    runTask(page->tile("Share VPN in local network")->toggleAsync(true));
    EXPECT_TRUE(value(ConfigOptions::allowConnectionFromLan));
    // The address was asked for once and none was found, so the dialog is skipped. The option is
    // stored all the same and the running connection is restarted to take it up.
    EXPECT_EQ(network->asked, 1);
    EXPECT_TRUE(window.shown.empty());
    EXPECT_TRUE(repository->calls.filter("reconnect p1").size() == 1)
        << repository->calls.join("|").toStdString();
}

TEST_F(OptionPagesTest, RouteOptionsSubtitleFollowsBothLists) {
    auto page = this->page<RouteOptionsPageModel>();
    EXPECT_EQ(titles(*page),
              (QStringList{"Block advertisements", "Resolve destination", "Smart proxy domains"}));
    auto* domains = page->tile("Smart proxy domains");
    EXPECT_EQ(domains->subtitle(), "Add your own sites to route via Iran in Smart mode");
    // The page is not built again after an update: the same tile must follow changes to either
    // list.
    runTask(holders->notifier(ConfigOptions::smartProxyDomains).update({"a.com"}));
    EXPECT_EQ(domains->subtitle(), "1 custom domain");
    runTask(holders->notifier(ConfigOptions::smartProxyDomains).update({"a.com", "b.com"}));
    // The subtitle uses just the number of server entries, so any five texts will do and none of
    // them shows.
    runTask(holders->notifier(ConfigOptions::serverSmartProxyDomains)
                .update({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(domains->subtitle(), "2 custom domains \u00B7 +5 added by Velqor");

    EXPECT_TRUE(page->tile("Block advertisements")->isChecked());
    runTask(page->tile("Block advertisements")->toggleAsync(false));
    EXPECT_FALSE(value(ConfigOptions::blockAds));
}

TEST_F(OptionPagesTest, SmartDomainEditorSavesTheParsedListAndCancelKeepsIt) {
    runTask(holders->notifier(ConfigOptions::smartProxyDomains).update({"old.com", "x.org"}));
    auto page = this->page<RouteOptionsPageModel>();
    auto* domains = page->tile("Smart proxy domains");

    auto cancelled = tapOpen(domains);
    auto* editor = window.last<SmartProxyDomainsDialogModel>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->initialText(), "old.com\nx.org");
    // Cancelling ends the tap without a result, so the stored list keeps both entries.
    editor->cancel();
    runTask(cancelled);
    EXPECT_EQ(value(ConfigOptions::smartProxyDomains), (QStringList{"old.com", "x.org"}));

    auto saved = tapOpen(domains);
    window.last<SmartProxyDomainsDialogModel>()->save("News.COM, bank.ir\n\n  shop.ir");
    runTask(saved);
    EXPECT_EQ(value(ConfigOptions::smartProxyDomains),
              (QStringList{"news.com", "bank.ir", "shop.ir"}));

    auto emptied = tapOpen(domains);
    // Saving empty text is a real change, unlike cancelling: it clears the list and brings back
    // the invitation in the subtitle.
    window.last<SmartProxyDomainsDialogModel>()->save("");
    runTask(emptied);
    EXPECT_TRUE(value(ConfigOptions::smartProxyDomains).isEmpty());
    EXPECT_EQ(domains->subtitle(), "Add your own sites to route via Iran in Smart mode");
}

TEST_F(OptionPagesTest, FragmentOffDisablesTheRowsButShowsTheirValues) {
    auto page = this->page<TlsTricksPageModel>();
    EXPECT_EQ(
        titles(*page),
        (QStringList{"Enable fragment", "Fragmentation Packets", "Fragment size", "Fragment sleep",
                     "Enable mixed SNI case", "Enable padding", "Padding size"}));
    const auto tiles = page->tiles();
    EXPECT_TRUE(static_cast<PreferenceTile*>(tiles[0])->isEnabled());
    // Starts at 1 because the first row is the switch that enables the others, and it must stay
    // usable while they are off. The mixed SNI and padding rows depend on it too.
    for (int i = 1; i < tiles.size(); ++i) {
        EXPECT_FALSE(static_cast<PreferenceTile*>(tiles[i])->isEnabled()) << i;
    }
    EXPECT_EQ(page->tile("Fragmentation Packets")->subtitle(), "TLS Hello");
    EXPECT_EQ(page->tile("Fragment size")->subtitle(), "10-30");
    EXPECT_EQ(page->tile("Fragment sleep")->subtitle(), "2-8");
    EXPECT_EQ(page->tile("Padding size")->subtitle(), "1-1500");

    runTask(page->tile("Enable fragment")->toggleAsync(true));
    // The tiles fetched before the toggle are used again, so the page must update its rows in
    // place and not replace them.
    for (auto* tile : tiles) {
        EXPECT_TRUE(static_cast<PreferenceTile*>(tile)->isEnabled());
    }
}

TEST_F(OptionPagesTest, OutOfListPacketsAndRangeInput) {
    // Without fragmentation the rows are disabled and a tap opens no dialog, so it is switched on
    // first.
    runTask(holders->notifier(ConfigOptions::enableTlsFragment).update(true));
    runTask(holders->notifier(ConfigOptions::fragmentPackets).update(QStringLiteral("2-3")));
    auto page = this->page<TlsTricksPageModel>();
    auto* packets = page->tile("Fragmentation Packets");
    EXPECT_EQ(packets->subtitle(), "2-3");
    auto pick = tapOpen(packets);
    // The stored "2-3" is not one of the choices, so no entry is marked. Cancelling then leaves
    // the value alone.
    EXPECT_EQ(window.last<SettingPickerDialogModel>()->selectedIndex(), -1);
    window.last<SettingPickerDialogModel>()->cancel();
    runTask(pick);

    auto* size = page->tile("Fragment size");
    const struct {
        QString typed;
        OptionalRange stored;
        QString shown;
    } cases[] = {
        {"5", OptionalRange(5, std::nullopt), "5"},
        {"1-2-3", OptionalRange(5, std::nullopt), "5"},
        {"", OptionalRange(5, std::nullopt), "5"},
        {"20-40", OptionalRange(20, 40), "20-40"},
    };
    // The cases build on each other and must run in this order. "5" is stored as a range without
    // an upper end, the next two inputs are refused and leave that 5 in place, and "20-40" then
    // replaces it with a full range.
    for (const auto& c : cases) {
        auto tap = tapOpen(size);
        auto* input = window.last<SettingInputDialogModel>();
        input->ok(c.typed);
        runTask(tap);
        EXPECT_EQ(value(ConfigOptions::tlsFragmentSize), c.stored) << c.typed.toStdString();
        EXPECT_EQ(size->subtitle(), c.shown);
    }
}

}  // namespace
}  // namespace velqor::testing
