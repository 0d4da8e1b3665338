#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "core/state/FamilyArg.h"

namespace velqor {

// Identity of a holder in a container: its declaration, plus the argument for
// a family member.
struct ProviderKey {
    const void* id = nullptr;
    std::shared_ptr<const FamilyArg> arg;

    friend bool operator==(const ProviderKey& a, const ProviderKey& b) {
        if (a.id != b.id) {
            return false;
        }
        if (!a.arg || !b.arg) {
            return !a.arg && !b.arg;
        }
        return a.arg->equals(*b.arg);
    }
};

struct ProviderKeyHash {
    std::size_t operator()(const ProviderKey& key) const {
        const auto base = std::hash<const void*>{}(key.id);
        return key.arg ? base ^ (key.arg->hash() * 31u + 0x9e3779b9u) : base;
    }
};

}  // namespace velqor
