/*
 * Finds the tile's outbound in the overview notifier's list model and starts its dialog without
 * waiting for it to finish.
 */
#include "features/proxy/widget/ProxiesPageModel.h"

#include "core/async/FireAndForget.h"
#include "core/state/ProviderContainer.h"
#include "features/proxy/notifier/ProxiesOverviewNotifierProvider.h"
#include "features/proxy/widget/ProxyInfoOpener.h"

namespace velqor {

void ProxiesPageModel::showProxyInfo(int row) {
    // A row has meaning only against an overview that already exists, so without one nothing
    // opens.
    if (!container() || !container()->exists(proxiesOverviewNotifierProvider)) {
        return;
    }
    const auto outbound =
        container()->notifier(proxiesOverviewNotifierProvider).items()->itemAt(row);
    if (outbound) {
        fireAndForget(ProxyInfoOpener::open(*container(), *outbound), "ProxyTile.onLongPress");
    }
}

void ProxiesPageModel::back() {
    goBack(QStringLiteral("home"));
}

}  // namespace velqor
