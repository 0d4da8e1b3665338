/*
 * Keeps one flag that build() starts at false and toggle() inverts; the haptic follows only a
 * change to true, after the new state is set.
 */
#include "features/proxy/notifier/ShowIpNotifier.h"

#include <chrono>

#include "core/haptic/HapticServiceProvider.h"
#include "core/state/ProviderContainer.h"
#include "core/state/RefLifeCycle.h"

namespace velqor {

bool ShowIpNotifier::build() {
    RefLifeCycle::disposeDelay(ref(), std::chrono::seconds(20));
    return false;
}

void ShowIpNotifier::toggle() {
    const bool next = !state();
    setState(next);
    if (next) {
        ref().container().notifier(hapticServiceProvider).mediumImpact();
    }
}

}  // namespace velqor
