/*
 * Handles optional headers for the profile variants' text, equality and hash. Equality and hash
 * both go through JsonDeepEquality, so they must change together.
 */
#include "features/profile/model/ProfileFieldText.h"

#include <QHash>

#include "core/utils/JsonDeepEquality.h"

namespace velqor {

QString ProfileFieldText::headers(const std::optional<PopulatedHeaders>& headers) {
    return headers ? QString::fromStdString(headers->dump()) : QStringLiteral("null");
}

bool ProfileFieldText::sameHeaders(const std::optional<PopulatedHeaders>& a,
                                   const std::optional<PopulatedHeaders>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    // Presence matches here, so testing one side is enough; two absent values are equal.
    return !a || JsonDeepEquality::equal(*a, *b);
}

size_t ProfileFieldText::hashHeaders(const std::optional<PopulatedHeaders>& headers, size_t seed) {
    return headers ? JsonDeepEquality::hash(*headers, qHashMulti(seed, true))
                   : qHashMulti(seed, false);
}

}  // namespace velqor
