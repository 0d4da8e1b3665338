#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/async/SharedTask.h"
#include "core/async/Subscription.h"
#include "core/async/TimerScheduler.h"
#include "core/state/AsyncStateHolder.h"
#include "core/state/Override.h"
#include "core/state/ProviderBase.h"
#include "core/state/ProviderDef.h"
#include "core/state/ProviderKey.h"
#include "core/state/ProviderObserver.h"
#include "core/state/StateHolder.h"

class QQmlEngine;

namespace velqor {

struct BuildScope;
struct ProviderElement;

// The application-wide container of holders. See Holders.h for how holders
// are declared and used; in short:
//
//   ProviderContainer container({environmentProvider.overrideWithValue(Environment::prod)});
//   container.addObserver(&logObserver);
//   auto dirs = co_await container.future(appDirectoriesProvider);
//   auto sub = container.listen(connectionNotifierProvider, [](auto& previous, auto& next) {...});
//   container.notifier(connectionNotifierProvider).toggleConnection();
//
// Holders are made on first use and shared by everyone. Destroying the
// container disposes every holder, newest first. Everything runs on the
// container's thread.
class ProviderContainer : public QObject {
    Q_OBJECT

  public:
    // `scheduler` (not owned; default: the system one) times the deferred
    // disposals and RefLifeCycle::disposeDelay. Observers are not owned.
    explicit ProviderContainer(std::vector<Override> overrides = {},
                               std::vector<ProviderObserver*> observers = {},
                               TimerScheduler* scheduler = nullptr, QObject* parent = nullptr);
    ~ProviderContainer() override;

    void addObserver(ProviderObserver* observer);
    void removeObserver(ProviderObserver* observer);
    TimerScheduler& scheduler() const { return *scheduler_; }

    // The holder's state, without subscribing. A plain holder whose build
    // threw rethrows that error here. An auto-dispose holder read this way
    // (nobody listening) is disposed again on the next turn of the loop.
    template <class P>
    typename P::State read(const P& provider) {
        return static_cast<typename P::NotifierType&>(mount(provider.def(), nullptr, Link::none))
            .state();
    }

    // The holder's notifier object, to call its operations. Do not keep the
    // pointer of an auto-dispose holder that nothing listens to.
    template <class P>
    typename P::NotifierType& notifier(const P& provider) {
        return static_cast<typename P::NotifierType&>(mount(provider.def(), nullptr, Link::none));
    }

    // The value of an asynchronous holder (see AsyncStateHolder::future); the
    // holder is kept alive until the value (or error) is there.
    template <class P>
    SharedTask<typename P::Value> future(const P& provider) {
        using V = typename P::Value;
        auto& holder =
            static_cast<AsyncStateHolder<V>&>(mount(provider.def(), nullptr, Link::none));
        auto task = holder.future();
        if (!task.isReady()) {
            auto hold = std::make_shared<Subscription>(subscribe(provider));
            task.whenReady([hold] { hold->cancel(); });
        }
        return task;
    }

    // Calls `callback(previous, next)` on every change of the holder's state
    // (`previous` is empty on the first call and when the state before was a
    // build error), and once at once with an empty `previous` when
    // `fireImmediately`. The holder is kept alive while the subscription lives.
    template <class P, class F>
    [[nodiscard]] Subscription listen(const P& provider, F&& callback,
                                      bool fireImmediately = false) {
        using S = typename P::State;
        std::function<void(const std::optional<S>&, const S&)> function = std::forward<F>(callback);
        auto& holder =
            static_cast<typename P::NotifierType&>(mount(provider.def(), nullptr, Link::none));
        auto subscription = addListener(provider.def(), [function](const void* previous,
                                                                   const void* next) {
            function(previous ? std::optional<S>(*static_cast<const S*>(previous)) : std::nullopt,
                     *static_cast<const S*>(next));
        });
        if (fireImmediately) {
            function(std::nullopt, holder.state());
        }
        return subscription;
    }

    // Keeps the holder alive (creating it if needed) while the subscription lives.
    [[nodiscard]] Subscription subscribe(const ProviderBase& provider);

    // Runs the holder's onDispose callbacks and builds it again now (on the
    // same notifier object); its watchers follow. Nothing when it does not exist.
    void invalidate(const ProviderBase& provider);

    // Whether the holder currently exists in this container.
    bool exists(const ProviderBase& provider) const;

    // Lets HolderSubscription items created by `engine` find this container.
    void exposeTo(QQmlEngine& engine);
    // The container exposed to the engine that created `qmlObject`, if any.
    static ProviderContainer* of(const QObject* qmlObject);

  private:
    friend class Ref;
    friend class NotifierBase;
    friend class KeepAliveLink;
    friend class HolderSubscription;

    using Listener = std::function<void(const void* previous, const void* next)>;
    // How a build that mounts a holder depends on it.
    enum class Link { none, watch, watchFuture };

    NotifierBase& mount(const std::shared_ptr<const ProviderDef>& def,
                        const std::shared_ptr<BuildScope>& from, Link link);
    Subscription addListener(const std::shared_ptr<const ProviderDef>& def, Listener listener);

    ProviderElement* find(const ProviderKey& key) const;
    ProviderElement& create(const ProviderKey& key, const std::shared_ptr<const ProviderDef>& def);
    void build(ProviderElement& element);
    void rebuild(ProviderElement& element);
    void dispose(ProviderElement& element);
    void releaseScope(BuildScope& scope);
    void addWatch(const std::shared_ptr<BuildScope>& from, ProviderElement& target,
                  bool wholeState);
    void removeWatch(BuildScope& from, ProviderElement& target);
    void removeListener(const ProviderKey& key, quint64 id);
    void lostListeners(ProviderElement& element);
    void gainedListeners(ProviderElement& element);
    void linkClosed(ProviderElement& element);
    void scheduleDisposalCheck(ProviderElement& element);
    void flushDisposals();
    void notifyChange(ProviderElement& element, const void* previous, const void* next,
                      bool newValueRound, const std::function<QString()>& previousText,
                      const std::function<QString()>& nextText);
    void runCallbacks(std::vector<std::function<void()>> callbacks, const char* where);
    void tellObservers(const std::function<void(ProviderObserver&)>& event);

    std::unordered_map<ProviderKey, std::unique_ptr<ProviderElement>, ProviderKeyHash> elements_;
    std::unordered_map<ProviderKey, ProviderDef::Factory, ProviderKeyHash> overrides_;
    std::unordered_map<const void*, ProviderDef::Factory> familyOverrides_;
    std::vector<ProviderObserver*> observers_;
    TimerScheduler* scheduler_;
    std::vector<ProviderKey> disposalCandidates_;
    Subscription disposalFlush_;
    bool disposalFlushPending_ = false;
    std::vector<QPointer<QQmlEngine>> engines_;
    quint64 nextOrder_ = 1;
    quint64 nextListenerId_ = 1;
    bool tearingDown_ = false;
};

}  // namespace velqor
