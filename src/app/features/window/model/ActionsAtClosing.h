#pragma once

#include "core/utils/EnumNames.h"

namespace velqor {

// What closing the main window does; stored by its name under "action_at_close".
enum class ActionsAtClosing {
    ask,
    hide,
    exit,
};

template <>
struct EnumNames<ActionsAtClosing> {
    static constexpr std::string_view typeName = "ActionsAtClosing";
    static constexpr std::array entries{
        std::pair{ActionsAtClosing::ask, std::string_view("ask")},
        std::pair{ActionsAtClosing::hide, std::string_view("hide")},
        std::pair{ActionsAtClosing::exit, std::string_view("exit")},
    };
};

}  // namespace velqor
