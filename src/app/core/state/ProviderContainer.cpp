/*
 * Keeps one element per holder key and runs its life: creation, build, change notification,
 * rebuild and disposal. mount() finds or creates an element and may record that a build watches
 * it; when the state changes, notifyChange() tells observers, emits the signal, runs listeners and
 * rebuilds watchers. Each build has its own BuildScope for dependencies and callbacks, and `alive`
 * tells a current scope from an ended one. An auto-dispose holder that loses its last listener or
 * link is not disposed at once: its key is queued for a pass on the scheduler.
 */
#include "core/state/ProviderContainer.h"

#include <QQmlEngine>
#include <algorithm>
#include <stdexcept>

#include "core/error/UncaughtErrorHandler.h"
#include "core/state/BuildScope.h"
#include "core/state/NotifierBase.h"
#include "core/state/ProviderElement.h"

namespace velqor {

namespace {
constexpr auto kEngineProperty = "velqorProviderContainer";
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides,
                                     std::vector<ProviderObserver*> observers,
                                     TimerScheduler* scheduler, QObject* parent)
    : QObject(parent),
      observers_(std::move(observers)),
      scheduler_(scheduler ? scheduler : &TimerScheduler::system()) {
    for (auto& override : overrides) {
        if (override.key) {
            overrides_[*override.key] = std::move(override.create);
        } else {
            familyOverrides_[override.familyId] = std::move(override.create);
        }
    }
}

ProviderContainer::~ProviderContainer() {
    // Set first, because the onDispose callbacks below may call back in: from here mount() throws,
    // and rebuilds and listener removals do nothing.
    tearingDown_ = true;
    disposalFlush_.cancel();
    // Keys are copied because dispose() erases from the map. The order number is given before a
    // holder's first build, so if A (0) creates B (1) while building, B goes first; dispose() then
    // takes B out of A's dependency list.
    std::vector<std::pair<quint64, ProviderKey>> order;
    order.reserve(elements_.size());
    for (const auto& [key, element] : elements_) {
        order.emplace_back(element->order, key);
    }
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [ignored, key] : order) {
        if (auto* element = find(key)) {
            dispose(*element);
        }
    }
    // An engine that outlives the container would otherwise keep a dangling pointer for of() to
    // return.
    for (const auto& engine : engines_) {
        if (engine) {
            engine->setProperty(kEngineProperty, QVariant());
        }
    }
}

void ProviderContainer::addObserver(ProviderObserver* observer) {
    observers_.push_back(observer);
}

void ProviderContainer::removeObserver(ProviderObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

Subscription ProviderContainer::subscribe(const ProviderBase& provider) {
    // mount() refuses a container in teardown and a holder that is still building, which
    // addListener() doesn't check.
    mount(provider.def(), nullptr, Link::none);
    return addListener(provider.def(), [](const void*, const void*) {});
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
    // A holder not yet created is left alone; its first use builds it anyway.
    if (auto* element = find(provider.key())) {
        rebuild(*element);
    }
}

bool ProviderContainer::exists(const ProviderBase& provider) const {
    return find(provider.key()) != nullptr;
}

void ProviderContainer::exposeTo(QQmlEngine& engine) {
    engine.setProperty(kEngineProperty, QVariant::fromValue<QObject*>(this));
    engines_.emplace_back(&engine);
}

ProviderContainer* ProviderContainer::of(const QObject* qmlObject) {
    auto* engine = qmlEngine(qmlObject);
    if (!engine) {
        return nullptr;
    }
    return qobject_cast<ProviderContainer*>(engine->property(kEngineProperty).value<QObject*>());
}

ProviderElement* ProviderContainer::find(const ProviderKey& key) const {
    const auto it = elements_.find(key);
    return it == elements_.end() ? nullptr : it->second.get();
}

NotifierBase& ProviderContainer::mount(const std::shared_ptr<const ProviderDef>& def,
                                       const std::shared_ptr<BuildScope>& from, Link link) {
    if (tearingDown_) {
        throw std::logic_error("the holder container is being disposed");
    }
    const auto key = def->key();
    auto* element = find(key);
    if (!element) {
        // Finding the element still building means its own build led back here: A watches B, B
        // watches A, and the second mount of A stops the loop.
        element = &create(key, def);
    } else if (element->building) {
        throw std::logic_error(
            QStringLiteral("circular dependency on %1").arg(def->name).toStdString());
    }
    if (link != Link::none && from) {
        addWatch(from, *element, link == Link::watch);
    }
    return *element->notifier;
}

ProviderElement& ProviderContainer::create(const ProviderKey& key,
                                           const std::shared_ptr<const ProviderDef>& def) {
    // An override for this exact key wins over one for its family, and both win over the
    // declaration's own factory.
    const ProviderDef::Factory* factory = &def->create;
    if (auto it = overrides_.find(key); it != overrides_.end()) {
        factory = &it->second;
    } else if (def->familyId) {
        if (auto family = familyOverrides_.find(def->familyId); family != familyOverrides_.end()) {
            factory = &family->second;
        }
    }
    // Runs before anything is stored, so a factory that throws leaves no half-made element behind.
    auto notifier = (*factory)(*def);

    auto owned = std::make_unique<ProviderElement>();
    auto& element = *owned;
    element.key = key;
    element.def = def;
    element.order = nextOrder_++;
    element.notifier = std::move(notifier);
    element.scope = std::make_shared<BuildScope>();
    element.scope->container = this;
    element.scope->element = &element;
    element.notifier->container_ = this;
    element.notifier->element_ = &element;
    element.notifier->scope_ = element.scope;
    // Stored before the build so that a circular request finds the element with `building` set
    // instead of creating it again without end. The element lives on the heap, so the reference
    // stays valid when the map changes.
    elements_.emplace(key, std::move(owned));

    build(element);
    if (element.rebuildRequested) {
        // Something it watched changed while its first build ran.
        rebuild(element);
    }
    // A holder that was only read has no listener, so if it is auto-dispose it goes at the next
    // pass.
    scheduleDisposalCheck(element);
    return element;
}

void ProviderContainer::build(ProviderElement& element) {
    element.building = true;
    element.notifier->runBuild();
    element.building = false;
    // The first build is reported to observers as an addition; later ones go through
    // finishBuild(true), which announces a change.
    if (!element.mounted) {
        element.mounted = true;
        element.notifier->finishBuild(false);
        if (!observers_.empty()) {
            std::optional<QString> value;
            // For a secret holder the text is not even produced; observers get an empty optional.
            if (!element.def->options.secret) {
                value = element.notifier->describeState();
            }
            tellObservers([&](ProviderObserver& observer) {
                observer.didAddProvider(element.def->name, value);
            });
        }
    } else {
        element.notifier->finishBuild(true);
    }
    element.notifier->settle();
}

void ProviderContainer::rebuild(ProviderElement& element) {
    if (tearingDown_) {
        return;
    }
    // A build in progress can't be restarted from inside, so the request is noted and served when
    // it ends, by create() or by the loop below.
    if (element.building) {
        element.rebuildRequested = true;
        return;
    }
    do {
        element.rebuildRequested = false;
        auto old = element.scope;
        // Marked dead before the callbacks run, so a change they cause in a watched holder doesn't
        // rebuild this one through the old scope.
        old->alive = false;
        runCallbacks(std::move(old->disposeCallbacks), "holder onDispose");
        for (auto& link : old->links) {
            link->open = false;
        }
        auto fresh = std::make_shared<BuildScope>();
        fresh->container = this;
        fresh->element = &element;
        element.scope = fresh;
        element.notifier->scope_ = fresh;
        build(element);
        // Links of the old build go only now, so that holders watched again
        // by the new build never see their listener count drop to zero.
        releaseScope(*old);
        scheduleDisposalCheck(element);
    } while (element.rebuildRequested);
}

void ProviderContainer::dispose(ProviderElement& element) {
    auto it = elements_.find(element.key);
    // Taken out of the map first, so callbacks that look up the key no longer find this element,
    // while the local pointer keeps it alive to the end of the method.
    auto owned = std::move(it->second);
    elements_.erase(it);

    auto scope = owned->scope;
    scope->alive = false;
    runCallbacks(std::move(scope->disposeCallbacks), "holder onDispose");
    for (auto& link : scope->links) {
        link->open = false;
    }
    releaseScope(*scope);
    // Scopes still watching this element hold raw pointers to it; left in place, releaseScope()
    // would later follow them into freed memory.
    for (auto& watcher : owned->watchers) {
        auto& deps = watcher.scope->dependencies;
        deps.erase(std::remove(deps.begin(), deps.end(), owned.get()), deps.end());
    }
    owned->watchers.clear();
    owned->listeners.clear();
    owned->notifier->willDispose();
    tellObservers(
        [&](ProviderObserver& observer) { observer.didDisposeProvider(owned->def->name); });
    owned->notifier.reset();
}

void ProviderContainer::releaseScope(BuildScope& scope) {
    // Moved out first, since removing a watch can run onCancel callbacks that reach this scope
    // while the list is being walked.
    auto dependencies = std::move(scope.dependencies);
    scope.dependencies.clear();
    for (auto* dependency : dependencies) {
        removeWatch(scope, *dependency);
    }
    auto listens = std::move(scope.listens);
    scope.listens.clear();
    listens.clear();
    scope.cancelCallbacks.clear();
    scope.resumeCallbacks.clear();
}

void ProviderContainer::addWatch(const std::shared_ptr<BuildScope>& from, ProviderElement& target,
                                 bool wholeState) {
    auto& deps = from->dependencies;
    // A build has at most one watch per target. A repeated request can only strengthen it:
    // awaiting the value and then watching the state gives a whole-state watch, and the reverse
    // order keeps it.
    if (std::find(deps.begin(), deps.end(), &target) != deps.end()) {
        if (wholeState) {
            for (auto& watcher : target.watchers) {
                if (watcher.scope == from) {
                    watcher.wholeState = true;
                }
            }
        }
        return;
    }
    deps.push_back(&target);
    // Read before the watcher is added, so that only the step from zero to one listener runs the
    // onResume callbacks.
    const bool first = target.listenerCount() == 0;
    target.watchers.push_back({from, wholeState});
    if (first) {
        gainedListeners(target);
    }
}

void ProviderContainer::removeWatch(BuildScope& from, ProviderElement& target) {
    auto& watchers = target.watchers;
    const auto before = watchers.size();
    watchers.erase(
        std::remove_if(watchers.begin(), watchers.end(),
                       [&](const auto& watcher) { return watcher.scope.get() == &from; }),
        watchers.end());
    // The size check keeps a call that removed nothing from reporting a lost listener.
    if (watchers.size() != before && target.listenerCount() == 0) {
        lostListeners(target);
    }
}

Subscription ProviderContainer::addListener(const std::shared_ptr<const ProviderDef>& def,
                                            Listener listener) {
    const auto key = def->key();
    auto* element = find(key);
    if (!element) {
        element = &create(key, def);
    }
    const auto id = nextListenerId_++;
    const bool first = element->listenerCount() == 0;
    element->listeners.emplace(id, std::move(listener));
    if (first) {
        gainedListeners(*element);
    }
    // Holds the key and id rather than the element, which may be disposed before the subscription
    // ends. Ids are not reused, so a late cancel can't remove a listener of a newer element with
    // the same key.
    return Subscription([self = QPointer<ProviderContainer>(this), key, id] {
        if (self) {
            self->removeListener(key, id);
        }
    });
}

void ProviderContainer::removeListener(const ProviderKey& key, quint64 id) {
    if (tearingDown_) {
        return;
    }
    auto* element = find(key);
    if (!element || element->listeners.erase(id) == 0) {
        return;
    }
    if (element->listenerCount() == 0) {
        lostListeners(*element);
    }
}

void ProviderContainer::lostListeners(ProviderElement& element) {
    if (tearingDown_) {
        return;
    }
    // Passed as a copy, unlike the onDispose callbacks, because they must run again the next time
    // the count drops to zero. A keep-alive link taken here still counts, as links are checked
    // only in the later pass.
    runCallbacks(element.scope->cancelCallbacks, "holder onCancel");
    scheduleDisposalCheck(element);
}

void ProviderContainer::gainedListeners(ProviderElement& element) {
    runCallbacks(element.scope->resumeCallbacks, "holder onResume");
}

void ProviderContainer::linkClosed(ProviderElement& element) {
    scheduleDisposalCheck(element);
}

void ProviderContainer::scheduleDisposalCheck(ProviderElement& element) {
    if (tearingDown_ || !element.def->options.autoDispose) {
        return;
    }
    // Queued by key because the element may be gone before the pass; a key queued twice is
    // harmless, as the second lookup finds nothing or checks again.
    disposalCandidates_.push_back(element.key);
    if (!disposalFlushPending_) {
        disposalFlushPending_ = true;
        disposalFlush_ =
            scheduler_->schedule(std::chrono::milliseconds(0), [this] { flushDisposals(); });
    }
}

void ProviderContainer::flushDisposals() {
    // Disposing one holder may make the ones it watched disposable: they are
    // handled in this same pass.
    while (!disposalCandidates_.empty()) {
        const auto key = disposalCandidates_.back();
        // Removed before disposing, which may append keys: when A is the only watcher of
        // auto-dispose B, disposing A takes B's count from 1 to 0 and queues B for this loop.
        disposalCandidates_.pop_back();
        auto* element = find(key);
        // Checked afresh, since a listener may have come back in the meantime. A holder that is
        // building can be skipped because a new check is queued when its build ends.
        if (!element || element->building || element->listenerCount() > 0 ||
            element->hasOpenLinks()) {
            continue;
        }
        dispose(*element);
    }
    // Cleared only at the end, so keys queued during the loop don't schedule another pass.
    disposalFlushPending_ = false;
}

void ProviderContainer::notifyChange(ProviderElement& element, const void* previous,
                                     const void* next, bool newValueRound,
                                     const std::function<QString()>& previousText,
                                     const std::function<QString()>& nextText) {
    if (!observers_.empty()) {
        std::optional<QString> before;
        std::optional<QString> after;
        if (!element.def->options.secret) {
            before = previousText();
            after = nextText();
        }
        tellObservers([&](ProviderObserver& observer) {
            observer.didUpdateProvider(element.def->name, before, after);
        });
    }
    emit element.notifier->stateChanged();
    // With a null `next` there is no state to hand over: listeners are skipped, but watchers are
    // still considered for a rebuild.
    if (next) {
        // Listeners may add or remove others while running. Walking a list of ids skips those
        // removed meanwhile and leaves new ones for the next change.
        std::vector<quint64> ids;
        ids.reserve(element.listeners.size());
        for (const auto& [id, listener] : element.listeners) {
            ids.push_back(id);
        }
        for (const auto id : ids) {
            const auto it = element.listeners.find(id);
            if (it == element.listeners.end()) {
                continue;
            }
            // A copy, so that a listener cancelling its own subscription doesn't destroy the
            // function being run.
            const auto listener = it->second;
            try {
                listener(previous, next);
            } catch (...) {
                UncaughtErrorHandler::report(std::current_exception(), "holder listener");
            }
        }
    }
    // Rebuilding changes the watcher list, so a copy is walked. If B and C watch this holder and C
    // also watches B, rebuilding B can already rebuild C; C's old scope is then dead and is
    // skipped here.
    const auto watchers = element.watchers;
    for (const auto& watcher : watchers) {
        // A watcher without `wholeState` only awaits the value, so it rebuilds when a new value
        // round starts, not when the value arrives.
        if ((watcher.wholeState || newValueRound) && watcher.scope->alive && !tearingDown_) {
            rebuild(*watcher.scope->element);
        }
    }
}

void ProviderContainer::tellObservers(const std::function<void(ProviderObserver&)>& event) {
    // Copied so that an observer may add or remove observers during the event.
    for (auto* observer : std::vector(observers_)) {
        try {
            event(*observer);
        } catch (...) {
            UncaughtErrorHandler::report(std::current_exception(), "holder observer");
        }
    }
}

void ProviderContainer::runCallbacks(std::vector<std::function<void()>> callbacks,
                                     const char* where) {
    // Each callback has its own try block, so one that throws is reported and the rest still run.
    for (auto& callback : callbacks) {
        try {
            callback();
        } catch (...) {
            UncaughtErrorHandler::report(std::current_exception(), where);
        }
    }
}

}  // namespace velqor
