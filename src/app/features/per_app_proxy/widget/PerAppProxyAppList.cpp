/*
 * Decides what the application list shows, in which order, and which floating button appears. The
 * functions keep no state: they work only on the member's value, the looked-up applications and
 * the query passed in. compute ranks applications through priority, and resorts tells when a
 * changed value calls for a new order.
 */
#include "features/per_app_proxy/widget/PerAppProxyAppList.h"

#include <algorithm>

#include "features/per_app_proxy/model/PkgFlag.h"

namespace velqor {

int PerAppProxyAppList::priority(const std::optional<qint64>& flags) {
    if (!flags) {
        return 4;
    }
    // The user's tick is tested first, so flags 5 (1 + 4) give 1. Flags 4 give 2, while 6 (2 + 4)
    // fall through to 3.
    if (pkgFlagHas(PkgFlag::userSelection, *flags)) {
        return 1;
    }
    if (pkgFlagHas(PkgFlag::autoSelection, *flags) &&
        !pkgFlagHas(PkgFlag::forceDeselection, *flags)) {
        return 2;
    }
    return 3;
}

std::optional<QList<AppPackageInfo>> PerAppProxyAppList::compute(
    bool memberIsData, const std::optional<QList<AppPackageInfo>>& lookup, const AppProxyPkgs& pkgs,
    const QString& query) {
    if (!memberIsData || !lookup) {
        return std::nullopt;
    }
    QList<AppPackageInfo> apps = *lookup;
    if (query.trimmed().isEmpty()) {
        auto priorityOf = [&pkgs](const AppPackageInfo& app) {
            const auto found = pkgs.constFind(app.packageName);
            return priority(found == pkgs.constEnd() ? std::nullopt
                                                     : std::optional<qint64>(*found));
        };
        // Stability keeps lookup order among applications of equal priority.
        std::stable_sort(apps.begin(), apps.end(),
                         [&](const AppPackageInfo& a, const AppPackageInfo& b) {
                             return priorityOf(a) < priorityOf(b);
                         });
        return apps;
    }
    const QString needle = query.toLower();
    QList<AppPackageInfo> found;
    for (const auto& app : apps) {
        if (app.name.toLower().contains(needle)) {
            found << app;
        }
    }
    return found;
}

bool PerAppProxyAppList::resorts(const AsyncValue<AppProxyPkgs>& previous,
                                 const AsyncValue<AppProxyPkgs>& next) {
    if (!previous.isData() || !next.isData()) {
        return false;
    }
    const auto before = previous.value()->size();
    const auto after = next.value()->size();
    // Ticking a single application changes the size by at most one, so going from 10 to 11 keeps
    // the order, while 10 to 12 sorts again.
    return after != 0 && std::abs(after - before) > 1;
}

PerAppProxyAppList::FloatingButton PerAppProxyAppList::floatingButton(bool showScrollToTop,
                                                                      Region region) {
    if (showScrollToTop) {
        return FloatingButton::scrollToTop;
    }
    return region == Region::other ? FloatingButton::none : FloatingButton::autoSelection;
}

}  // namespace velqor
