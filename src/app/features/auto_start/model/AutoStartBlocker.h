#pragma once

#include "core/utils/EnumNames.h"

namespace velqor {

// A reason that keeps launch at login from applying.
enum class AutoStartBlocker {
    msixStartupTask,
};

template <>
struct EnumNames<AutoStartBlocker> {
    static constexpr std::string_view typeName = "AutoStartBlocker";
    static constexpr std::array entries{
        std::pair{AutoStartBlocker::msixStartupTask, std::string_view("msixStartupTask")},
    };
};

}  // namespace velqor
