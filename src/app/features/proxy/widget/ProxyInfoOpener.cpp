#include "features/proxy/widget/ProxyInfoOpener.h"

#include "core/state/ProviderContainer.h"
#include "features/common/notifier/DialogNotifier.h"

namespace velqor {

QCoro::Task<void> ProxyInfoOpener::open(ProviderContainer& container,
                                        tvcore::OutboundInfo outbound) {
    // Hook: the outbound-details dialog (DialogNotifier::showProxyInfo) lands with the dialogs.
    (void)container, (void)outbound;
    co_return;
}

}  // namespace velqor
