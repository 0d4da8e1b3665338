#pragma once

#include <QString>
#include <optional>

namespace velqor {

// A profile as the connection uses it: its identifier (a version-4 UUID, also
// the name of its configuration file) and its override of the options
// document. The profile store fills in the rest of the profile.
struct ProfileEntity {
    QString id;
    QString name;
    // The profile's override of the options document, as the profile keeps it.
    std::optional<QString> profileOverride;

    friend bool operator==(const ProfileEntity&, const ProfileEntity&) = default;
};

}  // namespace velqor
