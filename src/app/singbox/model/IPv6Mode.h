/*
 * Defines the IPv6 modes with a table of their names and a table of keys that state the same
 * choice as an IP version preference.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/utils/EnumKeys.h"
#include "core/utils/EnumNames.h"

namespace velqor {

// Which IP versions the core uses.
enum class IPv6Mode { disable, enable, prefer, only };

template <>
struct EnumNames<IPv6Mode> {
    static constexpr std::string_view typeName = "IPv6Mode";
    static constexpr std::array entries{
        std::pair{IPv6Mode::disable, std::string_view("disable")},
        std::pair{IPv6Mode::enable, std::string_view("enable")},
        std::pair{IPv6Mode::prefer, std::string_view("prefer")},
        std::pair{IPv6Mode::only, std::string_view("only")},
    };
};

// The keys are worded from the other side: disable becomes "ipv4_only", and enable becomes
// "prefer_ipv4", so IPv4 still goes first. Only prefer and only put IPv6 ahead.
template <>
struct EnumKeys<IPv6Mode> {
    static constexpr std::array entries{
        std::pair{IPv6Mode::disable, std::string_view("ipv4_only")},
        std::pair{IPv6Mode::enable, std::string_view("prefer_ipv4")},
        std::pair{IPv6Mode::prefer, std::string_view("prefer_ipv6")},
        std::pair{IPv6Mode::only, std::string_view("ipv6_only")},
    };
};

}  // namespace velqor
