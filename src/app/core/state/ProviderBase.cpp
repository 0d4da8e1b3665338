/*
 * Builds the definition that copies of a declaration share and registers it by name. The
 * registered callbacks hold weak pointers, so they don't keep the definition alive and resolve to
 * null once it is gone.
 */
#include "core/state/ProviderBase.h"

#include "core/state/ProviderRegistry.h"

namespace velqor {

std::shared_ptr<const ProviderDef> ProviderBase::makeDef(QString name, HolderOptions options,
                                                         ProviderDef::Factory create) {
    auto def = std::make_shared<ProviderDef>();
    def->name = std::move(name);
    def->options = options;
    def->create = std::move(create);
    return def;
}

void ProviderBase::registerByName() const {
    std::weak_ptr<const ProviderDef> weak = def_;
    ProviderRegistry::add(
        def_->name, [weak] { return !weak.expired(); },
        [weak](const QVariant&) { return weak.lock(); });
}

}  // namespace velqor
