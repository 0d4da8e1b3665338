#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/utils/EnumNames.h"

namespace velqor {

// The routing mode: everything through the proxy (`normal`), or the core's
// region routing for users abroad (`smart`). Stored by its name.
enum class VpnMode { normal, smart };

template <>
struct EnumNames<VpnMode> {
    static constexpr std::string_view typeName = "VpnMode";
    static constexpr std::array entries{
        std::pair{VpnMode::normal, std::string_view("normal")},
        std::pair{VpnMode::smart, std::string_view("smart")},
    };
};

}  // namespace velqor
