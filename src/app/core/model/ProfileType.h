#pragma once

#include <QString>
#include <optional>

namespace velqor {

// The kind of a stored profile; the database keeps it by name.
enum class ProfileType { remote, local };

// "remote" or "local".
QString profileTypeName(ProfileType type);
// The element with that name, or nothing.
std::optional<ProfileType> profileTypeFromName(const QString& name);

}  // namespace velqor
