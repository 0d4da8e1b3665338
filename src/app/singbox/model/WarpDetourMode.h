/*
 * Defines the two WARP chaining orders with their names and keys.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/utils/EnumKeys.h"
#include "core/utils/EnumNames.h"

namespace velqor {

// How a WARP tunnel is chained with the profile's proxy.
enum class WarpDetourMode { proxyOverWarp, warpOverProxy };

template <>
struct EnumNames<WarpDetourMode> {
    static constexpr std::string_view typeName = "WarpDetourMode";
    static constexpr std::array entries{
        std::pair{WarpDetourMode::proxyOverWarp, std::string_view("proxyOverWarp")},
        std::pair{WarpDetourMode::warpOverProxy, std::string_view("warpOverProxy")},
    };
};

// Keys use underscores where names use camel case: `warpOverProxy` is written to JSON as
// "warp_over_proxy" but printed as "WarpDetourMode.warpOverProxy". Changing a key changes the
// options document.
template <>
struct EnumKeys<WarpDetourMode> {
    static constexpr std::array entries{
        std::pair{WarpDetourMode::proxyOverWarp, std::string_view("proxy_over_warp")},
        std::pair{WarpDetourMode::warpOverProxy, std::string_view("warp_over_proxy")},
    };
};

}  // namespace velqor
