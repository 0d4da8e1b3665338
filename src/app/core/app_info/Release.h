#pragma once

#include <QString>

namespace velqor {

// Release channel of the build.
enum class Release {
    general,
    googlePlay,
};

// "general", "googlePlay".
QString releaseName(Release release);
// The key the build-time release setting (CMake VELQOR_RELEASE) names:
// "general", "google-play".
QString releaseKey(Release release);
// The first release, in declaration order, whose key equals `setting`;
// `general` when none does (the setting is empty by default).
Release releaseFromSetting(const QString& setting);
// The release of this build, from its build-time setting.
Release readRelease();

}  // namespace velqor
