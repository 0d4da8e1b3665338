/*
 * Defines the balancer strategies with two compile-time text tables, one holding the enumerator
 * names and one the hyphenated spellings.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/utils/EnumKeys.h"
#include "core/utils/EnumNames.h"

namespace velqor {

// How the core spreads connections over the outbounds of a balancer group.
enum class BalancerStrategy { roundRobin, consistentHash, stickySession };

// The array's size is deduced from its entries, so a new enumerator left out here raises no error
// in this table.
template <>
struct EnumNames<BalancerStrategy> {
    static constexpr std::string_view typeName = "BalancerStrategy";
    static constexpr std::array entries{
        std::pair{BalancerStrategy::roundRobin, std::string_view("roundRobin")},
        std::pair{BalancerStrategy::consistentHash, std::string_view("consistentHash")},
        std::pair{BalancerStrategy::stickySession, std::string_view("stickySession")},
    };
};

// These keys can't be derived from the names: consistentHash becomes "consistent-hashing" and
// stickySession the plural "sticky-sessions".
template <>
struct EnumKeys<BalancerStrategy> {
    static constexpr std::array entries{
        std::pair{BalancerStrategy::roundRobin, std::string_view("round-robin")},
        std::pair{BalancerStrategy::consistentHash, std::string_view("consistent-hashing")},
        std::pair{BalancerStrategy::stickySession, std::string_view("sticky-sessions")},
    };
};

}  // namespace velqor
