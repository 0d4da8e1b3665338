#pragma once

#include <QString>
#include <array>
#include <string_view>
#include <utility>

#include "core/utils/EnumNames.h"

namespace velqor {

class Translations;

// How the proxies page orders a group's outbounds; stored by its name under
// "proxies_sort_mode".
enum class ProxiesSort { unsorted, name, delay, usage };

template <>
struct EnumNames<ProxiesSort> {
    static constexpr std::string_view typeName = "ProxiesSort";
    static constexpr std::array entries{
        std::pair{ProxiesSort::unsorted, std::string_view("unsorted")},
        std::pair{ProxiesSort::name, std::string_view("name")},
        std::pair{ProxiesSort::delay, std::string_view("delay")},
        std::pair{ProxiesSort::usage, std::string_view("usage")},
    };
};

// The menu label: "Default", "Alphabetically", "By delay", "By usage".
QString present(ProxiesSort sort, const Translations& translations);
// "ProxiesSort.<name>".
QString toText(ProxiesSort sort);

}  // namespace velqor
