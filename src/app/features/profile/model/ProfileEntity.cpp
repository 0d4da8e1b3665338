#include "features/profile/model/ProfileEntity.h"

#include <QHash>

namespace velqor {

ProfileEntity ProfileEntity::withName(QString name) const {
    return changed([&](auto& p) { p.name = std::move(name); });
}

ProfileEntity ProfileEntity::withLastUpdate(QDateTime lastUpdate) const {
    return changed([&](auto& p) { p.lastUpdate = std::move(lastUpdate); });
}

ProfileEntity ProfileEntity::withPopulatedHeaders(std::optional<PopulatedHeaders> headers) const {
    return changed([&](auto& p) { p.populatedHeaders = std::move(headers); });
}

ProfileEntity ProfileEntity::withProfileOverride(std::optional<QString> profileOverride) const {
    return changed([&](auto& p) { p.profileOverride = std::move(profileOverride); });
}

ProfileEntity ProfileEntity::withUserOverride(std::optional<UserOverride> userOverride) const {
    return changed([&](auto& p) { p.userOverride = std::move(userOverride); });
}

ProfileEntity ProfileEntity::withOptions(std::optional<ProfileOptions> options) const {
    ProfileEntity copy = *this;
    if (auto* r = std::get_if<RemoteProfileEntity>(&copy.value_)) {
        r->options = std::move(options);
    }
    return copy;
}

ProfileEntity ProfileEntity::withSubInfo(std::optional<SubscriptionInfo> subInfo) const {
    ProfileEntity copy = *this;
    if (auto* r = std::get_if<RemoteProfileEntity>(&copy.value_)) {
        r->subInfo = std::move(subInfo);
    }
    return copy;
}

size_t qHash(const ProfileEntity& profile, size_t seed) {
    return profile.match(
        [seed](const RemoteProfileEntity& r) { return qHash(r, qHashMulti(seed, 0)); },
        [seed](const LocalProfileEntity& l) { return qHash(l, qHashMulti(seed, 1)); });
}

}  // namespace velqor
