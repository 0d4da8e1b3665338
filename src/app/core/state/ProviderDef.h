#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "core/state/FamilyArg.h"
#include "core/state/HolderOptions.h"
#include "core/state/ProviderKey.h"

namespace velqor {

class NotifierBase;

// What a holder declaration carries into the container: its name, options,
// family identity and how to make its notifier. Shared by every copy of the
// declaration; immutable after construction.
struct ProviderDef {
    using Factory = std::function<std::unique_ptr<NotifierBase>(const ProviderDef& def)>;

    QString name;
    HolderOptions options;
    // For a family member: the family's identity and this member's argument.
    const void* familyId = nullptr;
    std::shared_ptr<const FamilyArg> arg;
    Factory create;

    ProviderKey key() const { return ProviderKey{familyId ? familyId : this, arg}; }

    template <class A>
    const A& argValue() const {
        return static_cast<const FamilyArgOf<A>&>(*arg).value;
    }
};

}  // namespace velqor
