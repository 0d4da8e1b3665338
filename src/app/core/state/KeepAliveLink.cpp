/*
 * Closes a link once for all its copies, then has the container check the holder if its build is
 * still alive.
 */
#include "core/state/KeepAliveLink.h"

#include "core/state/BuildScope.h"
#include "core/state/ProviderContainer.h"

namespace velqor {

void KeepAliveLink::close() const {
    if (!state_ || !state_->open) {
        return;
    }
    state_->open = false;
    if (auto scope = state_->scope.lock(); scope && scope->alive) {
        scope->container->linkClosed(*scope->element);
    }
}

}  // namespace velqor
