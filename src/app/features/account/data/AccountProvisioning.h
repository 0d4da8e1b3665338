#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/async/Result.h"
#include "features/account/model/SessionState.h"
#include "features/profile/model/ProfileFailure.h"

namespace velqor {

// What the account session calls outside itself: the session start at the
// account service, the profile operations that install the user's profile,
// and the wall clock. The application wires them to the account-service
// client and the profile repository; tests script them.
struct AccountProvisioning {
    using ProfileCall = std::function<QCoro::Task<Result<void, ProfileFailure>>(QString)>;

    // POST "/session/start"; throws what the client throws.
    std::function<QCoro::Task<SessionState>()> startSession;
    // Adds or refreshes the remote profile of a subscription address.
    ProfileCall upsertRemote;
    // The id of the profile stored for a subscription address, or none.
    std::function<QCoro::Task<std::optional<QString>>(QString url)> profileIdByUrl;
    ProfileCall setAsActive;
    // Adds pasted content as a new, active local profile.
    ProfileCall addLocal;
    // Every stored profile id, the last updated first (the active one first).
    std::function<QCoro::Task<QStringList>()> profileIdsNewestFirst;
    // Deletes one profile with its file, making no other profile active.
    ProfileCall removeProfile;
    // Milliseconds since the epoch.
    std::function<qint64()> nowMs;
};

}  // namespace velqor
