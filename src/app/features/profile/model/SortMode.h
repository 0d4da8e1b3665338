/*
 * Defines the two sort directions and registers their names in a compile-time table, one entry per
 * enumerator, as an `EnumNames` specialization for generic enum-name code.
 */
#pragma once

#include "core/utils/EnumNames.h"

namespace velqor {

// The direction of a sort key.
enum class SortMode {
    ascending,
    descending,
};

template <>
struct EnumNames<SortMode> {
    static constexpr std::string_view typeName = "SortMode";
    static constexpr std::array entries{
        std::pair{SortMode::ascending, std::string_view("ascending")},
        std::pair{SortMode::descending, std::string_view("descending")},
    };
};

}  // namespace velqor
