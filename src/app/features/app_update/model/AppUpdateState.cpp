/*
 * Renders the state as text by visiting its variant with StateText, which has one overload per
 * alternative. There is no catch-all overload, so a new alternative in AppUpdateState::Variant
 * needs its own here before toString compiles.
 */
#include "features/app_update/model/AppUpdateState.h"

namespace velqor {

namespace {
// Gives only the version and tag, shorter than RemoteVersionEntity::toString. Both values go into
// one arg call, so a "%2" inside the version is not taken for a placeholder.
QString describeRelease(const RemoteVersionEntity& release) {
    return QStringLiteral("versionInfo: RemoteVersionEntity(version: %1, releaseTag: %2)")
        .arg(release.version, release.releaseTag);
}

struct StateText {
    QString operator()(const AppUpdateState::Initial&) const {
        return QStringLiteral("AppUpdateState.initial()");
    }
    QString operator()(const AppUpdateState::Disabled&) const {
        return QStringLiteral("AppUpdateState.disabled()");
    }
    QString operator()(const AppUpdateState::Checking&) const {
        return QStringLiteral("AppUpdateState.checking()");
    }
    QString operator()(const AppUpdateState::Error& state) const {
        return QStringLiteral("AppUpdateState.error(%1)").arg(state.error.toString());
    }
    QString operator()(const AppUpdateState::Available& state) const {
        return QStringLiteral("AppUpdateState.available(%1)")
            .arg(describeRelease(state.versionInfo));
    }
    QString operator()(const AppUpdateState::Ignored& state) const {
        return QStringLiteral("AppUpdateState.ignored(%1)").arg(describeRelease(state.versionInfo));
    }
    QString operator()(const AppUpdateState::NotAvailable&) const {
        return QStringLiteral("AppUpdateState.notAvailable()");
    }
};
}  // namespace

QString AppUpdateState::toString() const {
    return std::visit(StateText{}, value_);
}

}  // namespace velqor
