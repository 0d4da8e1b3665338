#pragma once

#include <QString>
#include <chrono>

namespace velqor {

// How a remote profile is refreshed: its periodic refresh interval, kept in
// whole seconds.
struct ProfileOptions {
    std::chrono::seconds updateInterval{0};

    // "ProfileOptions(updateInterval: 1:00:00.000000)"
    QString toString() const;

    friend bool operator==(const ProfileOptions&, const ProfileOptions&) = default;
};

size_t qHash(const ProfileOptions& options, size_t seed = 0);

}  // namespace velqor
