/*
 * Checks which entries the profile menu offers for a remote and for a local profile, and that
 * tapping each entry runs its own action. menuLayoutOf() flattens the menu into lines to compare,
 * and recording callbacks note what was run.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/localization/Translations.h"
#include "features/profile/widget/ProfileActionsMenu.h"
#include "support/ProfileValues.h"

namespace velqor {
namespace {

// "Title [icon]" per entry, the submenu's entries after "Title/".
QStringList menuLayoutOf(const QList<AdaptiveMenuItem>& items, const QString& prefix = {}) {
    // The prefix is the title of the direct parent, so an entry "Show URL QR" under "Share"
    // becomes "Share/Show URL QR". An entry without an icon gets no brackets.
    QStringList lines;
    for (const auto& item : items) {
        lines << prefix + item.title() + (item.icon() ? " [" + *item.icon() + "]" : QString());
        if (item.isSubmenu()) {
            lines << menuLayoutOf(*item.subItems(), item.title() + "/");
        }
    }
    return lines;
}

TEST(ProfileActionsMenuTest, EntriesInOrderForEachKindAndTheirActions) {
    const Translations english;
    QStringList ran;
    // Each callback holds `ran` by reference, so the list must outlive the actions. The name is a
    // pointer to a literal and may be copied freely.
    const auto record = [&ran](const char* name) { return [&ran, name] { ran << name; }; };
    const ProfileActionsMenu::Actions actions{.update = record("update"),
                                              .urlToClipboard = record("url"),
                                              .showUrlQr = record("qr"),
                                              .jsonToClipboard = record("json"),
                                              .edit = record("edit"),
                                              .remove = record("delete")};

    const auto remote = ProfileActionsMenu::items(
        testing::remoteProfile(QStringLiteral("r"), QStringLiteral("Sub")), english, actions);
    EXPECT_EQ(menuLayoutOf(remote),
              (QStringList{"Update [update]", "Share [share]", "Share/URL to clipboard",
                           "Share/Show URL QR", "Share/JSON to clipboard", "Edit [edit]",
                           "Delete [delete]"}));
    const auto local = ProfileActionsMenu::items(
        testing::localProfile(QStringLiteral("l"), QStringLiteral("Pasted")), english, actions);
    // A local profile has no address to fetch from, so "Update" and the two URL entries are
    // missing.
    EXPECT_EQ(menuLayoutOf(local), (QStringList{"Share [share]", "Share/JSON to clipboard",
                                                "Edit [edit]", "Delete [delete]"}));

    // A submenu has entries instead of an action of its own, so its children are tapped in its
    // place. The order of `ran` thereby follows the menu, with each action run once.
    for (const auto& item : remote) {
        if (item.isSubmenu()) {
            for (const auto& sub : *item.subItems()) {
                (*sub.onTap())();
            }
        } else {
            (*item.onTap())();
        }
    }
    EXPECT_EQ(ran, (QStringList{"update", "url", "qr", "json", "edit", "delete"}));
}

}  // namespace
}  // namespace velqor
