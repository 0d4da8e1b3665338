#pragma once

#include <QString>
#include <array>
#include <optional>

#include "core/utils/EnumNames.h"

namespace velqor {

// The user's region, stored by its name (such as "ir").
enum class Region { ir, cn, ru, af, id, tr, br, other };

// Every region in declaration order.
inline constexpr std::array<Region, 8> kAllRegions = {Region::ir, Region::cn,   Region::ru,
                                                      Region::af, Region::id,   Region::tr,
                                                      Region::br, Region::other};

// The stored name: "ir", "cn", ..., "other".
QString regionName(Region region);

// The region of a stored name (exact, case-sensitive); none for any other text.
std::optional<Region> regionFromName(const QString& name);

// The text form used in log lines: "Region.ir".
QString regionText(Region region);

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
