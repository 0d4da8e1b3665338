#pragma once

#include "core/utils/EnumNames.h"

namespace velqor {

// The user's last launch-at-login choice; stored by its name under "auto_start_intent".
enum class AutoStartIntent {
    unset,
    enabled,
    disabled,
};

template <>
struct EnumNames<AutoStartIntent> {
    static constexpr std::string_view typeName = "AutoStartIntent";
    static constexpr std::array entries{
        std::pair{AutoStartIntent::unset, std::string_view("unset")},
        std::pair{AutoStartIntent::enabled, std::string_view("enabled")},
        std::pair{AutoStartIntent::disabled, std::string_view("disabled")},
    };
};

}  // namespace velqor
