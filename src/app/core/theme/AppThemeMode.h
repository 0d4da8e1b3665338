#pragma once

#include "core/utils/EnumNames.h"

namespace velqor {

// The application's theme choice; stored by its name under "theme_mode".
enum class AppThemeMode {
    system,
    light,
    dark,
    black,
};

template <>
struct EnumNames<AppThemeMode> {
    static constexpr std::string_view typeName = "AppThemeMode";
    static constexpr std::array entries{
        std::pair{AppThemeMode::system, std::string_view("system")},
        std::pair{AppThemeMode::light, std::string_view("light")},
        std::pair{AppThemeMode::dark, std::string_view("dark")},
        std::pair{AppThemeMode::black, std::string_view("black")},
    };
};

}  // namespace velqor
