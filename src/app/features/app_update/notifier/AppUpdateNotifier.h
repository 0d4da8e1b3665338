#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include "core/logger/AppLogger.h"
#include "core/state/Notifier.h"
#include "features/app_update/model/AppUpdateState.h"

namespace velqor {

// The release check (holder appUpdateNotifierProvider); starts as initial.
//
// check() asks the release repository for the newest release and compares it
// with the running version by Semantic Versioning precedence. Only builds of
// the general release channel check; others end as disabled without a
// request. A remote version equal to the stored "ignored_release_version"
// ends as ignored instead of available. Checks are not guarded: a second
// check while one runs sends a second request, and the state follows
// whichever step came last.
class AppUpdateNotifier : public Notifier<AppUpdateState>, private AppLogger<AppUpdateNotifier> {
    Q_OBJECT
    Q_PROPERTY(bool checking READ checking NOTIFY stateChanged)

  public:
    using AppLogger::logger;

    bool checking() const;

    QCoro::Task<AppUpdateState> check();
    // check() for views: runs detached.
    Q_INVOKABLE void startCheck();

  protected:
    AppUpdateState build() override;

  private:
    AppUpdateState publish(AppUpdateState state);
};

}  // namespace velqor
