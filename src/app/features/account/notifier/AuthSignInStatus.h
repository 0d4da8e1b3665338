#pragma once

#include "core/router/SignInStatus.h"
#include "core/state/AsyncValue.h"
#include "features/account/model/AccountAuth.h"

namespace velqor {

// The sign-in state as the router reads it: loading while the holder is
// (re)building, else the value's signedIn or signedOut. The holder never
// fails; an error without a value to go by counts as signed out, one with a
// value as that value.
inline SignInStatus signInStatusOf(const AsyncValue<AccountAuth>& auth) {
    if (auth.isLoading()) {
        return SignInStatus::loading;
    }
    const auto& value = auth.value();
    return value && value->signedIn ? SignInStatus::signedIn : SignInStatus::signedOut;
}

}  // namespace velqor
