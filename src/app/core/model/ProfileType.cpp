/*
 * Converts a profile type to its stored name and back; matching is exact, so "Remote" or "" gives
 * nothing instead of a default type.
 */
#include "core/model/ProfileType.h"

namespace velqor {

QString profileTypeName(ProfileType type) {
    return type == ProfileType::remote ? QStringLiteral("remote") : QStringLiteral("local");
}

std::optional<ProfileType> profileTypeFromName(const QString& name) {
    if (name == QLatin1String("remote")) {
        return ProfileType::remote;
    }
    if (name == QLatin1String("local")) {
        return ProfileType::local;
    }
    return std::nullopt;
}

}  // namespace velqor
