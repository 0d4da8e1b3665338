/*
 * Defines the transport choice of a routing rule with two lookup tables, one for identifiers and
 * one for JSON texts.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/utils/EnumKeys.h"
#include "core/utils/EnumNames.h"

namespace velqor {

// The transport a routing rule matches; `tcpAndUdp` is both.
enum class RuleNetwork { tcpAndUdp, tcp, udp };

template <>
struct EnumNames<RuleNetwork> {
    static constexpr std::string_view typeName = "RuleNetwork";
    static constexpr std::array entries{
        std::pair{RuleNetwork::tcpAndUdp, std::string_view("tcpAndUdp")},
        std::pair{RuleNetwork::tcp, std::string_view("tcp")},
        std::pair{RuleNetwork::udp, std::string_view("udp")},
    };
};

// SingboxRule writes and reads these texts under "network", so changing one changes the document
// format, while the identifiers above do not affect it.
template <>
struct EnumKeys<RuleNetwork> {
    static constexpr std::array entries{
        std::pair{RuleNetwork::tcpAndUdp, std::string_view("")},
        std::pair{RuleNetwork::tcp, std::string_view("tcp")},
        std::pair{RuleNetwork::udp, std::string_view("udp")},
    };
};

}  // namespace velqor
