/*
 * Asks the dialog notifier to show the outbound and completes when that task does; the by-value
 * parameter lives in the coroutine frame until then.
 */
#include "features/proxy/widget/ProxyInfoOpener.h"

#include "core/state/ProviderContainer.h"
#include "features/common/notifier/DialogNotifier.h"

namespace velqor {

QCoro::Task<void> ProxyInfoOpener::open(ProviderContainer& container,
                                        tvcore::OutboundInfo outbound) {
    auto showing = container.notifier(dialogNotifierProvider).showProxyInfo(outbound);
    co_await showing;
}

}  // namespace velqor
