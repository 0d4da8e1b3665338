/*
 * Gives a holder's build access to its own scope: each operation first passes through live(), then
 * records callbacks or links there, or reaches the element and container through it.
 */
#include "core/state/Ref.h"

#include <stdexcept>

#include "core/state/ProviderElement.h"

namespace velqor {

BuildScope& Ref::live() const {
    if (!scope_ || !scope_->alive) {
        throw std::logic_error("this holder was rebuilt or disposed; its Ref is no longer usable");
    }
    return *scope_;
}

void Ref::onDispose(std::function<void()> callback) const {
    live().disposeCallbacks.push_back(std::move(callback));
}

void Ref::onCancel(std::function<void()> callback) const {
    live().cancelCallbacks.push_back(std::move(callback));
}

void Ref::onResume(std::function<void()> callback) const {
    live().resumeCallbacks.push_back(std::move(callback));
}

KeepAliveLink Ref::keepAlive() const {
    auto& scope = live();
    auto state = std::make_shared<KeepAliveLink::State>();
    state->scope = scope_;
    // The scope and the returned handle share this state, so ProviderElement::hasOpenLinks() reads
    // the same open flag.
    scope.links.push_back(state);
    return KeepAliveLink(std::move(state));
}

bool Ref::hasListeners() const {
    // Builds that watch this holder count as well as plain listeners.
    return live().element->listenerCount() > 0;
}

void Ref::invalidateSelf() const {
    auto& scope = live();
    scope.container->rebuild(*scope.element);
}

}  // namespace velqor
