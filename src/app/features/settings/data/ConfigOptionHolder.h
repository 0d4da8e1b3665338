#pragma once

#include "core/preferences/PreferenceDeclaration.h"
#include "core/preferences/PreferenceHolder.h"

namespace velqor {

// The holder type of a preference declaration type: PreferenceHolder<T, P>
// for PreferenceDeclaration<T, P>. Lets the option table declare each holder
// from its declaration alone.
template <typename Declaration>
struct ConfigOptionHolderOf;

template <typename T, typename P>
struct ConfigOptionHolderOf<PreferenceDeclaration<T, P>> {
    using type = PreferenceHolder<T, P>;
};

}  // namespace velqor
