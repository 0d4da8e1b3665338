/*
 * Copies a profile into the column values of an insert or an update. Both forms run setShared and,
 * for a remote profile, setRemote; the insert starts from the identifying columns, the update from
 * an empty companion. Absent values are still assigned, as empty optionals, so an update clears
 * what an earlier write left there.
 */
#include "features/profile/data/ProfileEntityMapper.h"

#include <chrono>

namespace velqor {

namespace {

std::optional<QString> headersText(const std::optional<PopulatedHeaders>& headers) {
    if (!headers) {
        return std::nullopt;
    }
    // dump() throws on a string that is not UTF-8 and nothing here catches it, so callers must
    // expect an exception.
    return QString::fromStdString(headers->dump());
}

std::optional<QString> userOverrideText(const std::optional<UserOverride>& value) {
    if (!value) {
        return std::nullopt;
    }
    return value->toStr();
}

// The columns both variants write on insert and on update.
void setShared(ProfileEntriesCompanion& c, const ProfileEntity& profile) {
    c.name = profile.name();
    c.lastUpdate = profile.lastUpdate();
    c.populatedHeaders = headersText(profile.populatedHeaders());
    c.profileOverride = profile.profileOverride();
    c.userOverride = userOverrideText(profile.userOverride());
}

// update_interval and the six subscription columns, NULL where absent.
void setRemote(ProfileEntriesCompanion& c, const RemoteProfileEntity& remote) {
    using Interval = std::optional<std::chrono::microseconds>;
    // Seconds widen to microseconds without loss: 3600 s is stored as 3,600,000,000.
    c.updateInterval = remote.options ? Interval(remote.options->updateInterval) : Interval();
    const auto& info = remote.subInfo;
    using Int = std::optional<qint64>;
    using Text = std::optional<QString>;
    // These four are set or NULL together, since ProfileEntryMapper rebuilds the record only when
    // it finds all four.
    c.upload = info ? Int(info->upload) : Int();
    c.download = info ? Int(info->download) : Int();
    c.total = info ? Int(info->total) : Int();
    c.expire = info ? std::optional<QDateTime>(info->expire) : std::optional<QDateTime>();
    // The two links may be NULL even when the record exists.
    c.webPageUrl = info ? info->webPageUrl : Text();
    c.supportUrl = info ? info->supportUrl : Text();
}

}  // namespace

ProfileEntriesCompanion ProfileEntityMapper::toInsertEntry(const ProfileEntity& profile) {
    auto c = ProfileEntriesCompanion::insert(profile.id(), profile.type(), profile.active(),
                                             profile.name(), profile.lastUpdate());
    setShared(c, profile);
    if (const auto* remote = profile.remote()) {
        c.url = std::optional<QString>(remote->url);
        setRemote(c, *remote);
    }
    return c;
}

ProfileEntriesCompanion ProfileEntityMapper::toUpdateEntry(const ProfileEntity& profile) {
    // A column not assigned below stays out of the update and keeps its stored value.
    ProfileEntriesCompanion c;
    setShared(c, profile);
    if (const auto* remote = profile.remote()) {
        setRemote(c, *remote);
    }
    return c;
}

}  // namespace velqor
