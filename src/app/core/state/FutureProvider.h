/*
 * Declares a holder whose value is produced by a coroutine. The public constructor wraps the
 * function in a factory, stores it in a ProviderDef and registers the name. A container later runs
 * the factory to get a FunctionAsyncNotifier, which calls the function at each build. Overrides
 * and family members use the same kind of factory, and a family member is built around an existing
 * definition without registering a name.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

#include "core/state/AsyncValue.h"
#include "core/state/FunctionAsyncNotifier.h"
#include "core/state/Override.h"
#include "core/state/ProviderBase.h"
#include "core/state/Ref.h"

namespace velqor {

template <class P, class Arg>
class ProviderFamily;

// Declares an asynchronous holder whose value comes from the coroutine
// `build` (state: AsyncValue<T>; see Holders.h).
template <class T>
class FutureProvider : public ProviderBase {
  public:
    using Value = T;
    using State = AsyncValue<T>;
    using NotifierType = AsyncStateHolder<T>;
    using Build = std::function<QCoro::Task<T>(Ref)>;
    template <class Arg>
    using FamilyBuild = std::function<QCoro::Task<T>(Ref, Arg)>;

    FutureProvider(QString name, Build build, HolderOptions options = {})
        : ProviderBase(makeDef(std::move(name), options, factoryFor(std::move(build)))) {
        registerByName();
    }

    // Carries the key and a new factory and nothing else, so name and options stay those of the
    // declaration.
    Override overrideWith(Build build) const {
        return Override{key(), nullptr, factoryFor(std::move(build))};
    }
    Override overrideWithValue(T value) const {
        return overrideWith([value](Ref) { return ready(value); });
    }

  private:
    template <class, class>
    friend class ProviderFamily;

    explicit FutureProvider(std::shared_ptr<const ProviderDef> def)
        : ProviderBase(std::move(def)) {}
    static FutureProvider member(std::shared_ptr<const ProviderDef> def) {
        return FutureProvider(std::move(def));
    }

    // The value is a parameter because a coroutine copies its parameters into its own frame, so it
    // doesn't depend on the calling lambda's captures staying alive.
    static QCoro::Task<T> ready(T value) { co_return value; }

    static ProviderDef::Factory factoryFor(Build build) {
        // Each notifier gets a copy of the function, since the factory may run again, for example
        // after an auto-dispose holder was disposed.
        return [build = std::move(build)](const ProviderDef&) -> std::unique_ptr<NotifierBase> {
            return std::make_unique<FunctionAsyncNotifier<T>>(build);
        };
    }
    template <class Arg>
    static ProviderDef::Factory familyFactoryFor(FamilyBuild<Arg> build) {
        // The argument comes from the member's own definition when the factory runs, so one
        // factory serves the whole family; the copy in the lambda gives rebuilds the same
        // argument.
        return [build = std::move(build)](const ProviderDef& def) -> std::unique_ptr<NotifierBase> {
            return std::make_unique<FunctionAsyncNotifier<T>>(
                [build, arg = def.argValue<Arg>()](Ref ref) { return build(std::move(ref), arg); });
        };
    }
};

}  // namespace velqor
