#include "features/proxy/widget/ProxiesPageModel.h"

#include "core/async/FireAndForget.h"
#include "core/router/AppRouterProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/proxy/notifier/ProxiesOverviewNotifierProvider.h"
#include "features/proxy/widget/ProxyInfoOpener.h"

namespace velqor {

void ProxiesPageModel::componentComplete() {
    container_ = ProviderContainer::of(this);
}

void ProxiesPageModel::showProxyInfo(int row) {
    if (!container_ || !container_->exists(proxiesOverviewNotifierProvider)) {
        return;
    }
    const auto outbound =
        container_->notifier(proxiesOverviewNotifierProvider).items()->itemAt(row);
    if (outbound) {
        fireAndForget(ProxyInfoOpener::open(*container_, *outbound), "ProxyTile.onLongPress");
    }
}

void ProxiesPageModel::back() {
    if (!container_) {
        return;
    }
    auto& router = container_->notifier(appRouterProvider);
    if (router.canPop()) {
        router.pop();
    } else {
        router.goNamed(QStringLiteral("home"));
    }
}

}  // namespace velqor
