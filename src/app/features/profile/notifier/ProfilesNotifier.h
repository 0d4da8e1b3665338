#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <vector>

#include "core/logger/AppLogger.h"
#include "core/state/StreamNotifier.h"
#include "features/profile/model/ProfileEntity.h"

namespace velqor {

// The stored profiles in display order (active first, then usable ones,
// then by the chosen key and direction), with the per-profile actions of the
// profiles page. Rebuilt when the order changes; a failure of the list is the
// holder's error. The actions log and raise their ProfileFailure to the
// caller, which decides what to show.
class ProfilesNotifier : public StreamNotifier<std::vector<ProfileEntity>>,
                         private AppLogger<ProfilesNotifier> {
    Q_OBJECT

  public:
    // Makes the profile with `id` the active one.
    QCoro::Task<void> selectActiveProfile(QString id);
    // Deletes the profile; an active one is disconnected first, also when
    // the deletion then fails.
    QCoro::Task<void> deleteProfile(ProfileEntity profile);
    // Puts the full configuration the core makes of the profile on the
    // clipboard.
    QCoro::Task<void> exportConfigToClipboard(ProfileEntity profile);

  protected:
    StreamPtr<std::vector<ProfileEntity>> build() override;
};

}  // namespace velqor
