#pragma once

#include "core/utils/EnumNames.h"

namespace velqor {

// The user's region, chosen at the first run; stored by its name.
enum class Region {
    ir,
    cn,
    ru,
    af,
    id,
    tr,
    br,
    other,
};

template <>
struct EnumNames<Region> {
    static constexpr std::string_view typeName = "Region";
    static constexpr std::array entries{
        std::pair{Region::ir, std::string_view("ir")},
        std::pair{Region::cn, std::string_view("cn")},
        std::pair{Region::ru, std::string_view("ru")},
        std::pair{Region::af, std::string_view("af")},
        std::pair{Region::id, std::string_view("id")},
        std::pair{Region::tr, std::string_view("tr")},
        std::pair{Region::br, std::string_view("br")},
        std::pair{Region::other, std::string_view("other")},
    };
};

}  // namespace velqor
