#pragma once

#include "core/utils/EnumNames.h"

namespace velqor {

// Whether the per-application lists apply, and which one; stored by its name.
enum class PerAppProxyMode {
    off,
    include,
    exclude,
};

template <>
struct EnumNames<PerAppProxyMode> {
    static constexpr std::string_view typeName = "PerAppProxyMode";
    static constexpr std::array entries{
        std::pair{PerAppProxyMode::off, std::string_view("off")},
        std::pair{PerAppProxyMode::include, std::string_view("include")},
        std::pair{PerAppProxyMode::exclude, std::string_view("exclude")},
    };
};

}  // namespace velqor
