#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/utils/EnumNames.h"

namespace velqor {

// What the router needs of the sign-in state. `loading` is a first load or a
// reload without a value to go by; a failed state with an earlier value is
// that value's signedIn/signedOut, and one without is signedOut.
enum class SignInStatus {
    loading,
    signedIn,
    signedOut,
};

template <>
struct EnumNames<SignInStatus> {
    static constexpr std::string_view typeName = "SignInStatus";
    static constexpr std::array entries{
        std::pair{SignInStatus::loading, std::string_view("loading")},
        std::pair{SignInStatus::signedIn, std::string_view("signedIn")},
        std::pair{SignInStatus::signedOut, std::string_view("signedOut")},
    };
};

inline QString toText(SignInStatus value) {
    return enumName(value);
}

}  // namespace velqor
