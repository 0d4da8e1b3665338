/*
 * Serves two fixed profiles and one fixed configuration from memory. Reads rebuild the list
 * through profiles(), so no state is kept between calls and nothing a caller does alters a later
 * answer. The methods that answer a DeferredResult return a callable, and the small coroutines at
 * the top do the work once it is called; the ones that would change something end in
 * refuseChange().
 */
#include "SampleProfileRepository.h"

#include "core/async/ReplaySubject.h"

namespace velqor {

namespace {

// The refusal is reported as a profile not found, whichever id or content the caller passed, even
// for the two ids that exist.
QCoro::Task<Result<void, ProfileFailure>> refuseChange() {
    co_return tl::make_unexpected(ProfileFailure(ProfileNotFoundFailure{}));
}

QCoro::Task<Result<QString, ProfileFailure>> answerText(QString text) {
    co_return text;
}

QCoro::Task<Result<std::optional<ProfileEntity>, ProfileFailure>> answerProfile(
    std::optional<ProfileEntity> profile) {
    co_return profile;
}

const char* const kSampleConfig = R"({
  "outbounds": [
    {"type": "selector", "tag": "select", "outbounds": ["Frankfurt", "Amsterdam"]},
    {"type": "vless", "tag": "Frankfurt", "server": "de.example.com", "server_port": 443,
     "uuid": "6e1c8a4f-93d2-4b7e-8c05-d2a9f61b3e70", "flow": "xtls-rprx-vision",
     "tls": {"enabled": true, "server_name": "de.example.com"}},
    {"type": "trojan", "tag": "Amsterdam", "server": "nl.example.com", "server_port": 443,
     "password": "sample-password"},
    {"type": "direct", "tag": "direct"}
  ],
  "route": {"final": "select"}
})";

}  // namespace

std::vector<ProfileEntity> SampleProfileRepository::profiles() {
    const QDateTime updated(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC);
    RemoteProfileEntity remote;
    remote.id = QString::fromLatin1(kRemoteId);
    remote.active = true;
    remote.name = QStringLiteral("Velqor Premium");
    remote.url = QStringLiteral("https://sub.example.com/s/3f1e4d4b9b8e?token=sample");
    remote.lastUpdate = updated;
    remote.options = ProfileOptions{std::chrono::hours(12)};
    SubscriptionInfo info;
    // The figures are 1.2 GiB up and 23 GiB down out of 100 GiB, so about 24% of the allowance is
    // used.
    info.upload = 1'288'490'189;
    info.download = 24'696'061'952;
    info.total = 107'374'182'400;
    info.expire = QDateTime(QDate(2027, 3, 5), QTime(14, 7), Qt::UTC);
    remote.subInfo = info;
    // The override's interval of 30 differs from the 12 hours in the options, so a render can tell
    // the two apart.
    remote.userOverride =
        UserOverride{.name = QStringLiteral("Velqor Premium"), .updateInterval = 30};

    LocalProfileEntity local;
    local.id = QString::fromLatin1(kLocalId);
    local.name = QStringLiteral("VLESS");
    local.lastUpdate = updated;
    return {ProfileEntity(remote), ProfileEntity(local)};
}

DeferredResult<void, ProfileFailure> SampleProfileRepository::init() {
    return [] {
        // The inner lambda is called on the spot and captures nothing, so its coroutine depends on
        // no closure that is gone by the time it resumes.
        return []() -> QCoro::Task<Result<void, ProfileFailure>> {
            co_return Result<void, ProfileFailure>();
        }();
    };
}

StreamPtr<Result<std::vector<ProfileEntity>, ProfileFailure>> SampleProfileRepository::watchAll(
    ProfilesSort, SortMode) {
    // The sort arguments are ignored: the subscription comes first, then the pasted profile. Each
    // call makes a new subject seeded with that list.
    return ReplaySubject<Result<std::vector<ProfileEntity>, ProfileFailure>>::seeded(profiles());
}

DeferredResult<std::optional<ProfileEntity>, ProfileFailure> SampleProfileRepository::getById(
    QString id) {
    // `id` is captured by value because the callable can run after this method has returned. The
    // match is copied into answerProfile()'s parameter before the temporary list goes. An unknown
    // id is a success holding nullopt, not a failure.
    return [id] {
        for (const auto& profile : profiles()) {
            if (profile.id() == id) {
                return answerProfile(profile);
            }
        }
        return answerProfile(std::nullopt);
    };
}

DeferredResult<QString, ProfileFailure> SampleProfileRepository::getRawConfig(QString) {
    // The id is not looked at, so an unknown one gets the same text.
    return [] { return answerText(QString::fromUtf8(kSampleConfig)); };
}

DeferredResult<QString, ProfileFailure> SampleProfileRepository::generateConfig(QString) {
    return [] { return answerText(QString::fromUtf8(kSampleConfig)); };
}

DeferredResult<void, ProfileFailure> SampleProfileRepository::addLocal(QString) {
    return [] { return refuseChange(); };
}

DeferredResult<void, ProfileFailure> SampleProfileRepository::upsertRemote(
    QString, std::optional<UserOverride>, std::optional<CancellationToken>) {
    return [] { return refuseChange(); };
}

DeferredResult<void, ProfileFailure> SampleProfileRepository::offlineUpdate(ProfileEntity,
                                                                            QString) {
    return [] { return refuseChange(); };
}

DeferredResult<void, ProfileFailure> SampleProfileRepository::setAsActive(QString) {
    return [] { return refuseChange(); };
}

DeferredResult<void, ProfileFailure> SampleProfileRepository::deleteById(QString, bool) {
    return [] { return refuseChange(); };
}

}  // namespace velqor
