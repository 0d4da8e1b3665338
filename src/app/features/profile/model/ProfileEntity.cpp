/*
 * Derives changed profiles one field at a time and hashes either kind. The with functions hand
 * changed() a generic lambda that moves the new value into its field; options and subInfo, which
 * only remote profiles have, get an extra guard.
 */
#include "features/profile/model/ProfileEntity.h"

#include <QHash>
#include <type_traits>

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
    // A local profile comes back as it is, and the options passed in are dropped without an error.
    if (remote() == nullptr) {
        return *this;
    }
    return changed([&](auto& p) {
        // The lambda has to compile for the local kind too, which has no options member; the check
        // of remote() above acts only at run time and cannot ensure that.
        if constexpr (std::is_same_v<std::decay_t<decltype(p)>, RemoteProfileEntity>) {
            p.options = std::move(options);
        }
    });
}

ProfileEntity ProfileEntity::withSubInfo(std::optional<SubscriptionInfo> subInfo) const {
    if (remote() == nullptr) {
        return *this;
    }
    return changed([&](auto& p) {
        if constexpr (std::is_same_v<std::decay_t<decltype(p)>, RemoteProfileEntity>) {
            p.subInfo = std::move(subInfo);
        }
    });
}

size_t qHash(const ProfileEntity& profile, size_t seed) {
    // The 0 or 1 mixed into the seed keeps the two kinds apart, even where their shared fields are
    // equal.
    return profile.match(
        [seed](const RemoteProfileEntity& r) { return qHash(r, qHashMulti(seed, 0)); },
        [seed](const LocalProfileEntity& l) { return qHash(l, qHashMulti(seed, 1)); });
}

}  // namespace velqor
