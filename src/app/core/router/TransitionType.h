#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/utils/EnumNames.h"

namespace velqor {

// How a pushed page comes in: from the trailing side (mirrored right to
// left) or by fading in.
enum class TransitionType {
    slide,
    fade,
};

template <>
struct EnumNames<TransitionType> {
    static constexpr std::string_view typeName = "TransitionType";
    static constexpr std::array entries{
        std::pair{TransitionType::slide, std::string_view("slide")},
        std::pair{TransitionType::fade, std::string_view("fade")},
    };
};

}  // namespace velqor
