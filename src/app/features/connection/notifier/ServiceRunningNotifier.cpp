/*
 * Watches the connection state, so each change of it runs performBuild again; the flag is worked
 * out afresh and depends on no earlier value.
 */
#include "features/connection/notifier/ServiceRunningNotifier.h"

#include "core/state/Ref.h"
#include "features/connection/notifier/ConnectionNotifierProvider.h"

namespace velqor {

void ServiceRunningNotifier::performBuild() {
    const auto connection = ref().watch(connectionNotifierProvider);
    if (connection.hasError()) {
        setData(false);
    } else if (connection.isData()) {
        setData(connection.value()->is<ConnectionStatus::Connected>());
    } else {
        setLoading();
    }
}

}  // namespace velqor
