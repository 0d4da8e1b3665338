/*
 * Keeps the cancelled flag and the callbacks in one state that all copies of a token share.
 */
#include "core/async/CancellationToken.h"

#include "core/error/UncaughtErrorHandler.h"

namespace velqor {

CancellationToken::CancellationToken() : state_(std::make_shared<State>()) {}

void CancellationToken::cancel() const {
    // Keeps the state alive even if a callback destroys the last token.
    auto state = state_;
    if (state->cancelled) {
        return;
    }
    // Set before the callbacks run, so a nested cancel() returns at once.
    state->cancelled = true;
    // Moved out because callbacks may end subscriptions, which erases from the shared map during
    // this loop.
    auto callbacks = std::move(state->callbacks);
    state->callbacks.clear();
    for (auto& [id, callback] : callbacks) {
        try {
            callback();
        } catch (...) {
            UncaughtErrorHandler::report(std::current_exception(), "cancellation callback");
        }
    }
}

bool CancellationToken::isCancelled() const {
    return state_->cancelled;
}

Subscription CancellationToken::onCancel(std::function<void()> callback) const {
    if (state_->cancelled) {
        callback();
        return {};
    }
    const auto id = state_->nextId++;
    state_->callbacks.emplace(id, std::move(callback));
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
        if (auto state = weak.lock()) {
            state->callbacks.erase(id);
        }
    });
}

}  // namespace velqor
