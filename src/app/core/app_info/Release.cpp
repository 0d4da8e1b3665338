/*
 * Maps releases to texts and the build's setting back to a release. The setting is compared with
 * releaseKey, not releaseName.
 */
#include "core/app_info/Release.h"

#include "core/app_info/BuildInfo.h"

namespace velqor {

QString releaseName(Release release) {
    switch (release) {
        case Release::general:
            return QStringLiteral("general");
        case Release::googlePlay:
            return QStringLiteral("googlePlay");
    }
    return {};
}

QString releaseKey(Release release) {
    switch (release) {
        case Release::general:
            return QStringLiteral("general");
        case Release::googlePlay:
            return QStringLiteral("google-play");
    }
    return {};
}

Release releaseFromSetting(const QString& setting) {
    // A new release must join this list too, or its key ends up as general.
    for (const auto release : {Release::general, Release::googlePlay}) {
        // Exact, case-sensitive match: "google-play" gives googlePlay, but "googlePlay" gives
        // general.
        if (releaseKey(release) == setting) {
            return release;
        }
    }
    return Release::general;
}

Release readRelease() {
    return releaseFromSetting(BuildInfo::releaseSetting());
}

}  // namespace velqor
