/*
 * Defines the width classes and gives each its text name, which enumName() and toText() share.
 */
#pragma once

#include <QString>

#include "core/utils/EnumNames.h"

namespace velqor {

// The window's width classes, narrowest first.
enum class Breakpoints {
    mobile,
    tablet,
    desktop,
};

// A class added to the enum needs its pair here too, as its text comes from this table and not
// from the enumerator.
template <>
struct EnumNames<Breakpoints> {
    static constexpr std::string_view typeName = "Breakpoints";
    static constexpr std::array entries{
        std::pair{Breakpoints::mobile, std::string_view("mobile")},
        std::pair{Breakpoints::tablet, std::string_view("tablet")},
        std::pair{Breakpoints::desktop, std::string_view("desktop")},
    };
};

// "Breakpoints.<name>"
inline QString toText(Breakpoints value) {
    return QStringLiteral("Breakpoints.") + enumName(value);
}

}  // namespace velqor
