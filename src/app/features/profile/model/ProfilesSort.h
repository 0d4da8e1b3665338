#pragma once

#include <QString>

#include "core/utils/EnumNames.h"

namespace velqor {

// The sort key of the profile list: last-update time or name.
enum class ProfilesSort {
    lastUpdate,
    name,
};

template <>
struct EnumNames<ProfilesSort> {
    static constexpr std::string_view typeName = "ProfilesSort";
    static constexpr std::array entries{
        std::pair{ProfilesSort::lastUpdate, std::string_view("lastUpdate")},
        std::pair{ProfilesSort::name, std::string_view("name")},
    };
};

class Translations;

// The label of a sort key in the sort dialog: "Recently updated" or
// "Alphabetically" in English.
QString present(ProfilesSort sort, const Translations& translations);

}  // namespace velqor
