/*
 * Defines the IP version strategies for DNS answers, with one table for their names and another
 * for their underscore-separated keys.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/utils/EnumKeys.h"
#include "core/utils/EnumNames.h"

namespace velqor {

// How a DNS server's answers are chosen by IP version; `auto_` (named
// "auto") leaves it to the core.
enum class DomainStrategy { auto_, preferIpv6, preferIpv4, ipv4Only, ipv6Only };

// The enumerator carries a trailing underscore because "auto" is a C++ keyword; its name in this
// table drops it. The others match their enumerators exactly.
template <>
struct EnumNames<DomainStrategy> {
    static constexpr std::string_view typeName = "DomainStrategy";
    static constexpr std::array entries{
        std::pair{DomainStrategy::auto_, std::string_view("auto")},
        std::pair{DomainStrategy::preferIpv6, std::string_view("preferIpv6")},
        std::pair{DomainStrategy::preferIpv4, std::string_view("preferIpv4")},
        std::pair{DomainStrategy::ipv4Only, std::string_view("ipv4Only")},
        std::pair{DomainStrategy::ipv6Only, std::string_view("ipv6Only")},
    };
};

// Keys are a separate spelling from the names: preferIpv6 is "prefer_ipv6" here but "preferIpv6"
// above, so the two tables are not interchangeable.
template <>
struct EnumKeys<DomainStrategy> {
    static constexpr std::array entries{
        std::pair{DomainStrategy::auto_, std::string_view("")},
        std::pair{DomainStrategy::preferIpv6, std::string_view("prefer_ipv6")},
        std::pair{DomainStrategy::preferIpv4, std::string_view("prefer_ipv4")},
        std::pair{DomainStrategy::ipv4Only, std::string_view("ipv4_only")},
        std::pair{DomainStrategy::ipv6Only, std::string_view("ipv6_only")},
    };
};

}  // namespace velqor
