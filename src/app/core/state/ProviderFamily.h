#pragma once

#include <QString>
#include <QVariant>
#include <memory>

#include "core/state/FamilyArg.h"
#include "core/state/HolderOptions.h"
#include "core/state/Override.h"
#include "core/state/ProviderDef.h"
#include "core/state/ProviderRegistry.h"

namespace velqor {

// Declares a family of holders of kind P (Provider<T>, FutureProvider<T>,
// StreamProvider<T> or NotifierProvider<N>), one member per argument value:
// `family(arg)` is the member, a declaration of kind P. Members with equal
// arguments (==, and std::hash or qHash) are the same holder; every member
// carries the family's name. See Holders.h.
template <class P, class Arg>
class ProviderFamily {
  public:
    using Build = typename P::template FamilyBuild<Arg>;

    // `build` takes (Ref, Arg) for value, future and stream families, and
    // (Arg) -> std::unique_ptr<N> for notifier families.
    ProviderFamily(QString name, Build build, HolderOptions options = {})
        : shared_(std::make_shared<Shared>(Shared{
              std::move(name), options, P::template familyFactoryFor<Arg>(std::move(build))})) {
        std::weak_ptr<const Shared> weak = shared_;
        ProviderRegistry::add(
            shared_->name, [weak] { return !weak.expired(); },
            [weak](const QVariant& argument) -> std::shared_ptr<const ProviderDef> {
                auto shared = weak.lock();
                if (!shared || !argument.canConvert<Arg>()) {
                    return {};
                }
                return memberDef(shared, argument.value<Arg>());
            });
    }
    // A notifier family whose members are made by N(Arg).
    explicit ProviderFamily(QString name, HolderOptions options = {}) requires requires {
        P::template defaultFamilyBuild<Arg>();
    } : ProviderFamily(std::move(name), P::template defaultFamilyBuild<Arg>(), options) {
    }

    P operator()(Arg arg) const { return P::member(memberDef(shared_, std::move(arg))); }

    const QString& name() const { return shared_->name; }

    // Replaces the build of every member (a member alone: `family(arg).overrideWith`).
    Override overrideWith(Build build) const {
        return Override{std::nullopt, shared_.get(),
                        P::template familyFactoryFor<Arg>(std::move(build))};
    }

  private:
    struct Shared {
        QString name;
        HolderOptions options;
        ProviderDef::Factory create;
    };

    static std::shared_ptr<const ProviderDef> memberDef(const std::shared_ptr<const Shared>& shared,
                                                        Arg arg) {
        auto def = std::make_shared<ProviderDef>();
        def->name = shared->name;
        def->options = shared->options;
        def->familyId = shared.get();
        def->arg = std::make_shared<FamilyArgOf<Arg>>(std::move(arg));
        def->create = shared->create;
        return def;
    }

    std::shared_ptr<const Shared> shared_;
};

}  // namespace velqor
