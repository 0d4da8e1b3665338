/*
 * Defines the destination choice of a routing rule with two lookup tables, one for identifiers and
 * one for JSON texts.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/utils/EnumKeys.h"
#include "core/utils/EnumNames.h"

namespace velqor {

// Where a routing rule sends what it matches.
enum class RuleOutbound { proxy, bypass, block };

template <>
struct EnumNames<RuleOutbound> {
    static constexpr std::string_view typeName = "RuleOutbound";
    static constexpr std::array entries{
        std::pair{RuleOutbound::proxy, std::string_view("proxy")},
        std::pair{RuleOutbound::bypass, std::string_view("bypass")},
        std::pair{RuleOutbound::block, std::string_view("block")},
    };
};

// The texts equal the identifiers, but only these go into the "outbound" key of a rule, so they
// must stay stable even if an enumerator is renamed.
template <>
struct EnumKeys<RuleOutbound> {
    static constexpr std::array entries{
        std::pair{RuleOutbound::proxy, std::string_view("proxy")},
        std::pair{RuleOutbound::bypass, std::string_view("bypass")},
        std::pair{RuleOutbound::block, std::string_view("block")},
    };
};

}  // namespace velqor
