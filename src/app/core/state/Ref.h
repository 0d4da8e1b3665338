#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/async/SharedTask.h"
#include "core/state/AsyncStateHolder.h"
#include "core/state/BuildScope.h"
#include "core/state/KeepAliveLink.h"
#include "core/state/ProviderContainer.h"
#include "core/state/StateHolder.h"

namespace velqor {

// The handle a holder's build (and its notifier, through ref()) uses to reach
// the container. Pass it by value (coroutines keep their own copy). A Ref
// belongs to one build: after the holder is rebuilt or disposed it is no
// longer mounted() and every other call throws std::logic_error.
class Ref {
  public:
    Ref() = default;
    explicit Ref(std::shared_ptr<BuildScope> scope) : scope_(std::move(scope)) {}

    // Whether this build still counts (not rebuilt, not disposed).
    bool mounted() const { return scope_ && scope_->alive; }
    ProviderContainer& container() const { return *live().container; }

    // The state of `provider`; this holder is rebuilt whenever it changes.
    template <class P>
    typename P::State watch(const P& provider) const {
        auto& scope = live();
        return static_cast<typename P::NotifierType&>(
                   scope.container->mount(provider.def(), scope_, ProviderContainer::Link::watch))
            .state();
    }

    // The state of `provider`, without subscribing to it.
    template <class P>
    typename P::State read(const P& provider) const {
        return container().read(provider);
    }

    // The notifier of `provider`, without subscribing to it.
    template <class P>
    typename P::NotifierType& notifier(const P& provider) const {
        return container().notifier(provider);
    }

    // The value of an asynchronous holder; co_await it. This holder is
    // rebuilt when the other one starts on a new value (it reloads, or a
    // new value replaces a settled one), not when the awaited value arrives.
    template <class P>
    SharedTask<typename P::Value> watchFuture(const P& provider) const {
        auto& scope = live();
        return static_cast<AsyncStateHolder<typename P::Value>&>(
                   scope.container->mount(provider.def(), scope_,
                                          ProviderContainer::Link::watchFuture))
            .future();
    }

    // The value of an asynchronous holder, without subscribing to it.
    template <class P>
    SharedTask<typename P::Value> readFuture(const P& provider) const {
        return container().future(provider);
    }

    // Calls `callback(previous, next)` on every change of `provider`, without
    // rebuilding this holder; ends with this build.
    template <class P, class F>
    void listen(const P& provider, F&& callback, bool fireImmediately = false) const {
        using S = typename P::State;
        auto& scope = live();
        std::function<void(const std::optional<S>&, const S&)> function = std::forward<F>(callback);
        auto& holder = static_cast<typename P::NotifierType&>(
            scope.container->mount(provider.def(), nullptr, ProviderContainer::Link::none));
        std::weak_ptr<BuildScope> owner = scope_;
        scope.listens.push_back(scope.container->addListener(
            provider.def(), [function, owner](const void* previous, const void* next) {
                const auto alive = owner.lock();
                if (!alive || !alive->alive) {
                    return;
                }
                function(
                    previous ? std::optional<S>(*static_cast<const S*>(previous)) : std::nullopt,
                    *static_cast<const S*>(next));
            }));
        if (fireImmediately) {
            function(std::nullopt, holder.state());
        }
    }

    // Runs when this build ends: at the next rebuild and at disposal.
    void onDispose(std::function<void()> callback) const;
    // Runs when the holder loses its last listener (watchers and listeners).
    void onCancel(std::function<void()> callback) const;
    // Runs when the holder gets a listener while it had none.
    void onResume(std::function<void()> callback) const;

    // Keeps this auto-dispose holder alive until the link is closed (or this
    // build ends).
    KeepAliveLink keepAlive() const;
    // Whether anything watches or listens to this holder now.
    bool hasListeners() const;

    // Rebuilds this holder (at once; after the build when called inside it).
    void invalidateSelf() const;
    void invalidate(const ProviderBase& provider) const { container().invalidate(provider); }

  private:
    BuildScope& live() const;

    std::shared_ptr<BuildScope> scope_;
};

}  // namespace velqor
