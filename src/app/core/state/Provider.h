/*
 * Declares a holder whose plain value is computed by a function. The public constructor turns the
 * function into a factory inside a ProviderDef and registers the name; a container runs the
 * factory to make a FunctionNotifier that calls the function at every build. Overrides swap the
 * factory under the same key, and family members wrap an existing definition without registering
 * it.
 */
#pragma once

#include <functional>
#include <memory>

#include "core/state/FunctionNotifier.h"
#include "core/state/Override.h"
#include "core/state/ProviderBase.h"
#include "core/state/Ref.h"

namespace velqor {

template <class P, class Arg>
class ProviderFamily;

// Declares a holder of a plain value T computed by `build` (see Holders.h).
template <class T>
class Provider : public ProviderBase {
  public:
    using State = T;
    using NotifierType = StateHolder<T>;
    using Build = std::function<T(Ref)>;
    template <class Arg>
    using FamilyBuild = std::function<T(Ref, Arg)>;

    Provider(QString name, Build build, HolderOptions options = {})
        : ProviderBase(makeDef(std::move(name), options, factoryFor(std::move(build)))) {
        registerByName();
    }

    Override overrideWith(Build build) const {
        return Override{key(), nullptr, factoryFor(std::move(build))};
    }
    Override overrideWithValue(T value) const {
        // The captured copy is returned at every build, so a rebuild gives the same value again.
        return overrideWith([value](Ref) { return value; });
    }

  private:
    template <class, class>
    friend class ProviderFamily;

    explicit Provider(std::shared_ptr<const ProviderDef> def) : ProviderBase(std::move(def)) {}
    static Provider member(std::shared_ptr<const ProviderDef> def) {
        return Provider(std::move(def));
    }

    static ProviderDef::Factory factoryFor(Build build) {
        // The function is copied into each notifier, not moved, because several containers or a
        // re-created holder can run the same factory again.
        return [build = std::move(build)](const ProviderDef&) -> std::unique_ptr<NotifierBase> {
            return std::make_unique<FunctionNotifier<T>>(build);
        };
    }
    template <class Arg>
    static ProviderDef::Factory familyFactoryFor(FamilyBuild<Arg> build) {
        // Reads the argument from the member's definition, so members share one factory and still
        // build with their own argument.
        return [build = std::move(build)](const ProviderDef& def) -> std::unique_ptr<NotifierBase> {
            return std::make_unique<FunctionNotifier<T>>(
                [build, arg = def.argValue<Arg>()](Ref ref) { return build(std::move(ref), arg); });
        };
    }
};

}  // namespace velqor
