#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/model/Region.h"
#include "core/state/AsyncValue.h"
#include "features/per_app_proxy/model/AppPackageInfo.h"
#include "features/per_app_proxy/notifier/PerAppProxy.h"

namespace velqor {

// The rules of the per-app page's application list and floating button.
class PerAppProxyAppList {
  public:
    enum class FloatingButton { none, scrollToTop, autoSelection };

    // 1: the user ticked it; 2: added automatically and not unticked; 3: any
    // other application with an entry; 4: no entry.
    static int priority(const std::optional<qint64>& flags);

    // The list to show, or none while loading: loading while the member's
    // value is not data or the lookup has not completed; a blank query sorts
    // by priority (stable within one priority), any other query keeps the
    // applications whose name contains it, ignoring case, in lookup order.
    static std::optional<QList<AppPackageInfo>> compute(
        bool memberIsData, const std::optional<QList<AppPackageInfo>>& lookup,
        const AppProxyPkgs& pkgs, const QString& query);

    // Whether a new value of the member re-sorts the list: both values are
    // data, the new map is not empty and the sizes differ by more than 1.
    static bool resorts(const AsyncValue<AppProxyPkgs>& previous,
                        const AsyncValue<AppProxyPkgs>& next);

    // Scroll-to-top while scrolled down, else nothing in region "other",
    // else the automatic-selection button.
    static FloatingButton floatingButton(bool showScrollToTop, Region region);

    // Whether a scroll offset shows the scroll-to-top button.
    static bool showsScrollToTop(double offset) { return offset > 300.0; }
};

}  // namespace velqor
