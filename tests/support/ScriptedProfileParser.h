/*
 * Answers the repository's parser calls with entries made from the fields a test sets. parser()
 * returns plain lambdas that record the call, build or adapt a profile and map it to an insert or
 * update entry, which answer() then passes on or replaces by a failure or an exception. The
 * lambdas hold a bare pointer to this object and read its fields at each call, so it must stay
 * alive and in place for as long as they may be called.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include "features/profile/data/ProfileEntityMapper.h"
#include "features/profile/data/ProfileRepositoryImpl.h"

namespace velqor::testing {

// The subscription parser as the profile repository sees it: a "download"
// writes `body` into the work file; every call answers the insert or update
// form of the profile it was given (named `name`, with `profileOverride`),
// or `failure`, or raises. Every call is recorded with the link it used.
struct ScriptedProfileParser {
    QString name = QStringLiteral("sub");
    QString body = QStringLiteral("vless://id@example.com:443#one");
    std::optional<QString> profileOverride = QStringLiteral("{}");
    std::optional<ProfileFailure> failure;
    bool raises = false;

    QStringList calls;
    // The profiles handed to updateRemote and offlineUpdate.
    std::vector<ProfileEntity> given;

    using Outcome = Result<ProfileEntriesCompanion, ProfileFailure>;

    ProfileRepositoryImpl::Parser parser() {
        ProfileRepositoryImpl::Parser result;
        // Uses only the id it is given; the rest of the profile comes from the fields above, and
        // no work file is written.
        result.addLocal = [this](QString, QString id, QString) -> QCoro::Task<Outcome> {
            calls << QStringLiteral("addLocal");
            LocalProfileEntity profile;
            profile.id = id;
            profile.active = true;
            profile.name = name;
            profile.lastUpdate = QDateTime::currentDateTimeUtc();
            profile.populatedHeaders = PopulatedHeaders::object();
            profile.profileOverride = profileOverride;
            return answer(ProfileEntityMapper::toInsertEntry(profile));
        };
        result.addRemote =
            [this](std::optional<CancellationToken>, QString id, QString workFile, QString url,
                   std::optional<UserOverride> userOverride) -> QCoro::Task<Outcome> {
            calls << QStringLiteral("addRemote ") + url;
            // Written before answer() picks the outcome, so a call that fails or raises still
            // leaves `body` in the work file.
            download(workFile);
            RemoteProfileEntity profile;
            profile.id = id;
            profile.active = true;
            profile.name = name;
            profile.url = url;
            profile.lastUpdate = QDateTime::currentDateTimeUtc();
            profile.populatedHeaders = PopulatedHeaders::object();
            profile.profileOverride = profileOverride;
            profile.userOverride = userOverride;
            return answer(ProfileEntityMapper::toInsertEntry(profile));
        };
        result.updateRemote = [this](std::optional<CancellationToken>, ProfileEntity profile,
                                     QString workFile) -> QCoro::Task<Outcome> {
            // A profile without a remote part is recorded as "updateRemote " with nothing after
            // the space.
            calls << QStringLiteral("updateRemote ") +
                         (profile.remote() ? profile.remote()->url : QString());
            // Kept as it came in, before the name, time and override are replaced below.
            given.push_back(profile);
            download(workFile);
            return answer(ProfileEntityMapper::toUpdateEntry(
                profile.withName(name)
                    .withLastUpdate(QDateTime::currentDateTimeUtc())
                    .withProfileOverride(profileOverride)));
        };
        result.offlineUpdate = [this](ProfileEntity profile, QString) -> QCoro::Task<Outcome> {
            calls << QStringLiteral("offlineUpdate");
            given.push_back(profile);
            // Unlike updateRemote, this does not put `name` into the profile, so a changed name in
            // the entry points to a real update.
            return answer(ProfileEntityMapper::toUpdateEntry(
                profile.withLastUpdate(QDateTime::currentDateTimeUtc())
                    .withProfileOverride(profileOverride)));
        };
        return result;
    }

    // WriteOnly empties an existing file first, so a second download replaces the text of the
    // first.
    void download(const QString& workFile) const {
        QFile file(workFile);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(body.toUtf8());
        }
    }

    // `raises` wins when `failure` is set as well. The entry is an argument and therefore already
    // built, so the mapping runs even for a call that ends badly.
    QCoro::Task<Outcome> answer(ProfileEntriesCompanion entry) const {
        if (raises) {
            throw std::runtime_error("parser failed");
        }
        if (failure) {
            return ready(Outcome(tl::unexpect, *failure));
        }
        return ready(Outcome(std::move(entry)));
    }

    // Taking the value as a parameter moves it into the coroutine's own frame, so the task refers
    // to nothing of its caller.
    static QCoro::Task<Outcome> ready(Outcome value) { co_return value; }
};

}  // namespace velqor::testing
