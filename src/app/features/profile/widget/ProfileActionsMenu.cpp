/*
 * Builds the menu of a profile tile from the profile's kind, the translated labels and the
 * caller's callbacks. A remote profile gets four entries with three under the share entry; a local
 * one gets three entries with one under it.
 */
#include "features/profile/widget/ProfileActionsMenu.h"

#include "core/localization/Translations.h"

namespace velqor {

// The callbacks are taken by value and each is moved into at most one entry. Those for updating
// and for the URL are dropped when the profile is local.
QList<AdaptiveMenuItem> ProfileActionsMenu::items(const ProfileEntity& profile,
                                                  const Translations& translations,
                                                  Actions actions) {
    const auto& common = translations.common();
    const auto& share = translations.pages().profiles().share();
    const bool remote = profile.remote() != nullptr;

    QList<AdaptiveMenuItem> shareItems;
    if (remote) {
        shareItems << AdaptiveMenuItem(share.urlToClipboard(), std::nullopt,
                                       AdaptiveMenuItem::action(std::move(actions.urlToClipboard)))
                   << AdaptiveMenuItem(share.showUrlQr(), std::nullopt,
                                       AdaptiveMenuItem::action(std::move(actions.showUrlQr)));
    }
    shareItems << AdaptiveMenuItem(share.jsonToClipboard(), std::nullopt,
                                   AdaptiveMenuItem::action(std::move(actions.jsonToClipboard)));

    QList<AdaptiveMenuItem> items;
    if (remote) {
        items << AdaptiveMenuItem(common.update(), QStringLiteral("update"),
                                  AdaptiveMenuItem::action(std::move(actions.update)));
    }
    // The share entry has a null action because it just holds the submenu, which is complete by
    // now and can be moved in.
    items << AdaptiveMenuItem(common.share(), QStringLiteral("share"), nullptr,
                              AdaptiveMenuItem::items(std::move(shareItems)))
          << AdaptiveMenuItem(common.edit(), QStringLiteral("edit"),
                              AdaptiveMenuItem::action(std::move(actions.edit)))
          << AdaptiveMenuItem(common.delete_(), QStringLiteral("delete"),
                              AdaptiveMenuItem::action(std::move(actions.remove)));
    return items;
}

}  // namespace velqor
