/*
 * Turns a function that returns a stream into a provider declaration. The constructor puts the
 * function in a factory, stores that in the definition and registers the provider by name; the
 * factory, when run, makes the notifier that holds the function. Overrides take the same factory
 * route under this provider's key, while family members come through member() with a ready
 * definition and skip registerByName().
 */
#pragma once

#include <functional>
#include <memory>

#include "core/async/ReplaySubject.h"
#include "core/async/Stream.h"
#include "core/state/AsyncValue.h"
#include "core/state/FunctionStreamNotifier.h"
#include "core/state/Override.h"
#include "core/state/ProviderBase.h"
#include "core/state/Ref.h"

namespace velqor {

template <class P, class Arg>
class ProviderFamily;

// Declares an asynchronous holder fed by the stream that `build` returns
// (state: AsyncValue<T>; see Holders.h).
template <class T>
class StreamProvider : public ProviderBase {
  public:
    using Value = T;
    using State = AsyncValue<T>;
    using NotifierType = AsyncStateHolder<T>;
    using Build = std::function<StreamPtr<T>(Ref)>;
    template <class Arg>
    using FamilyBuild = std::function<StreamPtr<T>(Ref, Arg)>;

    StreamProvider(QString name, Build build, HolderOptions options = {})
        : ProviderBase(makeDef(std::move(name), options, factoryFor(std::move(build)))) {
        registerByName();
    }

    Override overrideWith(Build build) const {
        return Override{key(), nullptr, factoryFor(std::move(build))};
    }
    // A stream that gives `value` and stays open.
    Override overrideWithValue(T value) const {
        // The subject is made inside the function, so each build gets a fresh one holding `value`.
        return overrideWith(
            [value](Ref) -> StreamPtr<T> { return ReplaySubject<T>::seeded(value); });
    }

  private:
    template <class, class>
    friend class ProviderFamily;

    explicit StreamProvider(std::shared_ptr<const ProviderDef> def)
        : ProviderBase(std::move(def)) {}
    static StreamProvider member(std::shared_ptr<const ProviderDef> def) {
        return StreamProvider(std::move(def));
    }

    static ProviderDef::Factory factoryFor(Build build) {
        // The captured function is copied into the notifier, not moved, so the factory can run
        // again.
        return [build = std::move(build)](const ProviderDef&) -> std::unique_ptr<NotifierBase> {
            return std::make_unique<FunctionStreamNotifier<T>>(build);
        };
    }
    template <class Arg>
    static ProviderDef::Factory familyFactoryFor(FamilyBuild<Arg> build) {
        return [build = std::move(build)](const ProviderDef& def) -> std::unique_ptr<NotifierBase> {
            // The argument is copied out of `def` here, so later calls of the function don't need
            // `def`.
            return std::make_unique<FunctionStreamNotifier<T>>(
                [build, arg = def.argValue<Arg>()](Ref ref) { return build(std::move(ref), arg); });
        };
    }
};

}  // namespace velqor
