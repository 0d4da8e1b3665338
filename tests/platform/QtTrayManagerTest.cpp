/*
 * Drives the tray manager through its public calls and checks the Qt objects and listener events
 * that result. Clicks are simulated by triggering the QAction behind a menu entry, so no pointer
 * input is needed. A recording listener turns callbacks into an ordered list of strings, and a
 * recursive lookup finds actions by label inside submenus. The menu test depends on order: the
 * listener is added before the first trigger and removed before the last.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>

#include "platform/tray/QtTrayManager.h"

namespace velqor::platform {
namespace {

class RecordingTrayListener : public TrayListener {
  public:
    void onTrayIconMouseDown() override { events << QStringLiteral("left"); }
    void onTrayIconRightMouseDown() override { events << QStringLiteral("right"); }
    void onTrayMenuItemClick(const TrayMenuItem& item) override {
        // An item without a key is logged as "item -", so a missing key shows up in the compared
        // list.
        events << QStringLiteral("item ") + item.key.value_or(QStringLiteral("-"));
    }
    QStringList events;
};

// Searches depth first in menu order. An action's own text is compared before its submenu is
// entered, so a submenu title such as "Service mode" can be found as well as the entries below it.
// Returns null when no label matches; callers that dereference the result at once rely on the
// label being there.
QAction* actionNamed(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
        if (action->menu()) {
            if (QAction* inner = actionNamed(action->menu(), text)) {
                return inner;
            }
        }
    }
    return nullptr;
}

TEST(QtTrayManager, AnUnreadableImageFailsAndMakesNoIcon) {
    QtTrayManager tray;
    const auto result = tray.setIcon(QStringLiteral("/nonexistent/tray.png"));
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().contains("/nonexistent/tray.png"));
    EXPECT_FALSE(tray.hasIcon());
}

TEST(QtTrayManager, TheIconComesWithTheFirstImageAndDestroyRemovesIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    QImage image(16, 16, QImage::Format_ARGB32);
    // A QImage of a given size starts with undefined pixels, so it is filled before it is saved.
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(path));
    QtTrayManager tray;
    ASSERT_TRUE(tray.setIcon(path).has_value());
    ASSERT_TRUE(tray.setToolTip(QStringLiteral("Velqor - Tap to connect")).has_value());
    EXPECT_TRUE(tray.hasIcon());
    tray.destroy();
    EXPECT_FALSE(tray.hasIcon());
    EXPECT_EQ(tray.contextMenu(), nullptr);
}

TEST(QtTrayManager, MenuItemsBecomeActionsThatReportTheirItem) {
    using Type = TrayMenuItem::Type;
    QtTrayManager tray;
    RecordingTrayListener listener;
    tray.addListener(&listener);
    tray.addListener(&listener);  // once is enough
    ASSERT_TRUE(
        tray
            .setContextMenu({
                TrayMenuItem{.id = "1", .key = "connection", .label = "Connect"},
                TrayMenuItem{.id = "2",
                             .type = Type::submenu,
                             .label = "Service mode",
                             .submenu = {TrayMenuItem{.id = "3",
                                                      .key = "proxy",
                                                      .type = Type::checkbox,
                                                      .label = "Proxy service only",
                                                      .checked = true},
                                         TrayMenuItem{.id = "4",
                                                      .key = "tun",
                                                      .type = Type::checkbox,
                                                      .label = "VPN"}}},
                TrayMenuItem{.id = "5", .type = Type::separator, .disabled = true},
                TrayMenuItem{
                    .id = "6", .key = "quit", .label = "Disconnecting...", .disabled = true},
            })
            .has_value());
    QMenu* menu = tray.contextMenu();
    ASSERT_NE(menu, nullptr);
    // The submenu counts as one action here and so does the separator; the two checkboxes live in
    // the submenu's own menu.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_TRUE(menu->actions()[2]->isSeparator());
    QAction* proxy = actionNamed(menu, "Proxy service only");
    QAction* tun = actionNamed(menu, "VPN");
    ASSERT_TRUE(proxy && tun);
    EXPECT_TRUE(proxy->isCheckable() && proxy->isChecked());
    EXPECT_TRUE(tun->isCheckable() && !tun->isChecked());
    EXPECT_FALSE(actionNamed(menu, "Disconnecting...")->isEnabled());

    actionNamed(menu, "Connect")->trigger();
    tun->trigger();
    // Comparing the whole list also proves the double registration harmless: a listener stored
    // twice would log "item connection" twice.
    EXPECT_EQ(listener.events, QStringList({"item connection", "item tun"}));

    // One removal has to be enough although the listener was added twice, so the next trigger must
    // leave the list at two entries.
    tray.removeListener(&listener);
    actionNamed(menu, "Connect")->trigger();
    EXPECT_EQ(listener.events.size(), 2);
}

}  // namespace
}  // namespace velqor::platform
