#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/async/CancellationToken.h"
#include "core/async/DeferredResult.h"
#include "core/async/Result.h"
#include "core/async/Stream.h"
#include "features/profile/model/ProfileEntity.h"
#include "features/profile/model/ProfileFailure.h"
#include "features/profile/model/ProfilesSort.h"
#include "features/profile/model/SortMode.h"
#include "features/profile/model/UserOverride.h"

namespace velqor {

// The single entry for every change to the stored profiles and the reader of
// their configuration files. Every operation is deferred: nothing happens
// until its result is run, and each run does the work again. Failures come
// back as values; only an error the core facade raises inside upsertRemote,
// offlineUpdate and generateConfig reaches the caller as an exception, and
// every caller guards against it.
class ProfileRepository {
  public:
    virtual ~ProfileRepository() = default;

    // Creates the configs directory, or sweeps stale work files out of it.
    virtual DeferredResult<void, ProfileFailure> init() = 0;

    // Every stored profile in display order; a storage error arrives as a
    // failure value and the stream stays open.
    virtual StreamPtr<Result<std::vector<ProfileEntity>, ProfileFailure>> watchAll(
        ProfilesSort sort = ProfilesSort::lastUpdate, SortMode sortMode = SortMode::ascending) = 0;

    virtual DeferredResult<std::optional<ProfileEntity>, ProfileFailure> getById(QString id) = 0;
    // The stored profile file as text.
    virtual DeferredResult<QString, ProfileFailure> getRawConfig(QString id) = 0;
    // The full configuration the core makes of the stored profile file.
    virtual DeferredResult<QString, ProfileFailure> generateConfig(QString id) = 0;

    // Stores pasted content as a new local profile, made the only active one.
    virtual DeferredResult<void, ProfileFailure> addLocal(QString content) = 0;
    // Adds a subscription, or refreshes the stored one with exactly this link
    // from its own stored link (keeping its active flag). A given user
    // override replaces the stored one.
    virtual DeferredResult<void, ProfileFailure> upsertRemote(
        QString url, std::optional<UserOverride> userOverride = std::nullopt,
        std::optional<CancellationToken> cancelToken = std::nullopt) = 0;
    // Replaces the stored content of `profile` (its id and user override are
    // used) without any download.
    virtual DeferredResult<void, ProfileFailure> offlineUpdate(ProfileEntity profile,
                                                               QString content) = 0;

    // Makes the profile the only active one; an unknown id changes nothing.
    virtual DeferredResult<void, ProfileFailure> setAsActive(QString id) = 0;
    // Deletes the row and its profile file; when it `wasActive`, another
    // profile becomes active.
    virtual DeferredResult<void, ProfileFailure> deleteById(QString id, bool wasActive) = 0;
};

}  // namespace velqor
