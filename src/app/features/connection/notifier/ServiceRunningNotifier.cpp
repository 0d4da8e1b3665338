#include "features/connection/notifier/ServiceRunningNotifier.h"

namespace velqor {

// Interim body: answers false (not connected). The connection notifier
// replaces it with the answer derived from the connection state.
void ServiceRunningNotifier::performBuild() {
    setData(false);
}

}  // namespace velqor
