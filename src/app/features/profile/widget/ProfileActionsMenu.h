#pragma once

#include <QList>
#include <functional>

#include "core/widget/AdaptiveMenuItem.h"
#include "features/profile/model/ProfileEntity.h"

namespace velqor {

class Translations;

// The entries of a profile tile's menu, in this order: "Update" (remote
// profiles only), "Share" (a submenu: "URL to clipboard" and "Show URL QR"
// for remote profiles, then "JSON to clipboard"), "Edit" and "Delete". The
// actions are the caller's.
class ProfileActionsMenu {
  public:
    struct Actions {
        std::function<void()> update;
        std::function<void()> urlToClipboard;
        std::function<void()> showUrlQr;
        std::function<void()> jsonToClipboard;
        std::function<void()> edit;
        std::function<void()> remove;
    };

    static QList<AdaptiveMenuItem> items(const ProfileEntity& profile,
                                         const Translations& translations, Actions actions);
};

}  // namespace velqor
