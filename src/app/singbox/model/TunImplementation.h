/*
 * Defines the tunnel stack choices together with two lookup tables, one for names in text forms
 * and one for keys. A new enumerator needs an entry in both tables.
 */
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/utils/EnumKeys.h"
#include "core/utils/EnumNames.h"

namespace velqor {

// The network stack of the core's tunnel.
enum class TunImplementation { mixed, system, gvisor };

template <>
struct EnumNames<TunImplementation> {
    static constexpr std::string_view typeName = "TunImplementation";
    static constexpr std::array entries{
        std::pair{TunImplementation::mixed, std::string_view("mixed")},
        std::pair{TunImplementation::system, std::string_view("system")},
        std::pair{TunImplementation::gvisor, std::string_view("gvisor")},
    };
};

// The keys equal the names here, but the tables are separate, so a name can change without
// changing the key.
template <>
struct EnumKeys<TunImplementation> {
    static constexpr std::array entries{
        std::pair{TunImplementation::mixed, std::string_view("mixed")},
        std::pair{TunImplementation::system, std::string_view("system")},
        std::pair{TunImplementation::gvisor, std::string_view("gvisor")},
    };
};

}  // namespace velqor
