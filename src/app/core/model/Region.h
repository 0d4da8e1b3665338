#pragma once

#include <QString>
#include <array>
#include <optional>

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

}  // namespace velqor
