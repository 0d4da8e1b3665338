#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/async/Subscription.h"
#include "core/state/KeepAliveLink.h"

namespace velqor {

class ProviderContainer;
struct ProviderElement;

// Container-internal: what one build of a holder registered (the holders it
// watches, its listeners, its callbacks and keep-alive links). A rebuild or
// the disposal ends the scope; a Ref of an ended scope can no longer be used.
struct BuildScope {
    ProviderContainer* container = nullptr;
    ProviderElement* element = nullptr;
    bool alive = true;
    std::vector<ProviderElement*> dependencies;
    std::vector<Subscription> listens;
    std::vector<std::function<void()>> disposeCallbacks;
    std::vector<std::function<void()>> cancelCallbacks;
    std::vector<std::function<void()>> resumeCallbacks;
    std::vector<std::shared_ptr<KeepAliveLink::State>> links;
};

}  // namespace velqor
