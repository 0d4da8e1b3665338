#pragma once

#include <optional>

#include "core/state/ProviderDef.h"
#include "core/state/ProviderKey.h"

namespace velqor {

// Replaces how one holder (or every member of one family) is made in a
// container. Made by the declarations: `xProvider.overrideWithValue(v)`,
// `xProvider.overrideWith(build)`, `xFamily.overrideWith(build)`.
struct Override {
    // Set for one holder (or one family member).
    std::optional<ProviderKey> key;
    // Set for a whole family.
    const void* familyId = nullptr;
    ProviderDef::Factory create;
};

}  // namespace velqor
