/*
 * Maps regions to names and back, with the switch in `regionName` serving both directions so that
 * they cannot disagree.
 */
#include "core/model/Region.h"

namespace velqor {

QString regionName(Region region) {
    switch (region) {
        case Region::ir:
            return QStringLiteral("ir");
        case Region::cn:
            return QStringLiteral("cn");
        case Region::ru:
            return QStringLiteral("ru");
        case Region::af:
            return QStringLiteral("af");
        case Region::id:
            return QStringLiteral("id");
        case Region::tr:
            return QStringLiteral("tr");
        case Region::br:
            return QStringLiteral("br");
        case Region::other:
            return QStringLiteral("other");
    }
    // Reached by a value outside the enumerators, such as a cast integer.
    return QStringLiteral("other");
}

std::optional<Region> regionFromName(const QString& name) {
    // A region left out of `kAllRegions` would still get a name here but could not be read back
    // from it.
    for (const Region region : kAllRegions) {
        if (regionName(region) == name) {
            return region;
        }
    }
    return std::nullopt;
}

QString regionText(Region region) {
    return QStringLiteral("Region.") + regionName(region);
}

}  // namespace velqor
