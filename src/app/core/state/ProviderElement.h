#pragma once

#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/state/BuildScope.h"
#include "core/state/NotifierBase.h"
#include "core/state/ProviderDef.h"
#include "core/state/ProviderKey.h"

namespace velqor {

// Container-internal: one live holder in a container.
struct ProviderElement {
    using Listener = std::function<void(const void* previous, const void* next)>;

    ProviderKey key;
    std::shared_ptr<const ProviderDef> def;
    std::unique_ptr<NotifierBase> notifier;
    std::shared_ptr<BuildScope> scope;
    // A build of another holder that watches this one: its whole state, or
    // only its asynchronous value (Ref::watchFuture).
    struct Watcher {
        std::shared_ptr<BuildScope> scope;
        bool wholeState = true;
    };
    std::vector<Watcher> watchers;
    std::map<quint64, Listener> listeners;
    quint64 order = 0;
    bool building = false;
    bool rebuildRequested = false;
    bool mounted = false;

    int listenerCount() const { return static_cast<int>(watchers.size() + listeners.size()); }
    bool hasOpenLinks() const {
        return std::any_of(scope->links.begin(), scope->links.end(),
                           [](const auto& link) { return link->open; });
    }
};

}  // namespace velqor
