#pragma once

#include <functional>
#include <memory>

#include "core/state/Override.h"
#include "core/state/ProviderBase.h"

namespace velqor {

template <class P, class Arg>
class ProviderFamily;

namespace detail {
template <class N>
struct ValueOf {
    using type = void;
};
template <class N>
requires requires {
    typename N::Value;
}
struct ValueOf<N> {
    using type = typename N::Value;
};
}  // namespace detail

// Declares a holder whose state lives in a notifier object N (a Notifier<T>,
// AsyncNotifier<T> or StreamNotifier<T> subclass); see Holders.h.
template <class N>
class NotifierProvider : public ProviderBase {
  public:
    using NotifierType = N;
    using State = typename N::State;
    using Value = typename detail::ValueOf<N>::type;
    using Create = std::function<std::unique_ptr<N>()>;
    template <class Arg>
    using FamilyBuild = std::function<std::unique_ptr<N>(Arg)>;

    // Makes N with its default constructor.
    explicit NotifierProvider(QString name, HolderOptions options = {})
        : NotifierProvider(
              std::move(name), [] { return std::make_unique<N>(); }, options) {}
    NotifierProvider(QString name, Create create, HolderOptions options = {})
        : ProviderBase(makeDef(std::move(name), options, factoryFor(std::move(create)))) {
        registerByName();
    }

    // How a ProviderFamily<NotifierProvider<N>, Arg> makes its members by default: N(arg).
    template <class Arg>
    static FamilyBuild<Arg> defaultFamilyBuild() {
        return [](Arg arg) { return std::make_unique<N>(std::move(arg)); };
    }

    // Replaces the notifier (a subclass of N, e.g. a fake in tests).
    Override overrideWith(Create create) const {
        return Override{key(), nullptr, factoryFor(std::move(create))};
    }

  private:
    template <class, class>
    friend class ProviderFamily;

    explicit NotifierProvider(std::shared_ptr<const ProviderDef> def)
        : ProviderBase(std::move(def)) {}
    static NotifierProvider member(std::shared_ptr<const ProviderDef> def) {
        return NotifierProvider(std::move(def));
    }

    static ProviderDef::Factory factoryFor(Create create) {
        return [create = std::move(create)](const ProviderDef&) -> std::unique_ptr<NotifierBase> {
            return create();
        };
    }
    template <class Arg>
    static ProviderDef::Factory familyFactoryFor(FamilyBuild<Arg> create) {
        return
            [create = std::move(create)](const ProviderDef& def) -> std::unique_ptr<NotifierBase> {
                return create(def.argValue<Arg>());
            };
    }
};

}  // namespace velqor
