#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

#include "core/logger/AppLogger.h"
#include "core/state/StreamNotifier.h"
#include "features/profile/model/ProfileUpdateOutcome.h"
#include "features/profile/notifier/PeriodicTaskScheduler.h"

namespace velqor {

struct RemoteProfileEntity;

// Keeps the subscriptions fresh while the application runs: the scheduler
// "profiles update worker" checks at once and then about every 15 minutes
// (once the intro is completed), refreshing each remote profile whose update
// interval has passed, one after another, with a toast per profile. The
// preference "profiles_update_check" holds the end of the latest check, so a
// restart within 15 minutes checks nothing. The value is the latest single
// refresh's outcome; loading until the first one. The root view listens for
// the whole process; a change of `intro_completed` rebuilds it.
class ForegroundProfilesUpdateNotifier : public StreamNotifier<ProfileUpdateOutcome>,
                                         private AppLogger<ForegroundProfilesUpdateNotifier> {
    Q_OBJECT

  public:
    // The preference key of the latest check's end (local time, ISO 8601
    // without zone).
    static QString lastCheckKey();
    static PeriodicTaskScheduler::Settings schedulerSettings();

    // Whether a check at `now` refreshes `profile`: always when forced;
    // otherwise only with auto update on (an interval), and then when the
    // interval is zero or at least that long has passed since its last
    // update (a profile is due exactly at its interval).
    static bool isDue(const RemoteProfileEntity& profile, bool forced, const QDateTime& now);

    // The time text as written to the preference, and read back: with or
    // without fractional seconds; anything else (or a zone suffix) is none.
    static QString formatCheckTime(const QDateTime& local);
    static std::optional<QDateTime> parseCheckTime(const QString& text);

    // Asks for a forced check now: every remote profile is refreshed whatever
    // its interval. Ignored by the scheduler while a check that started at
    // most 5 minutes ago runs; the next check is then forced. Works also
    // before the intro is completed. Completes when the check ran or the
    // request was ignored.
    QCoro::Task<void> trigger();

    // One check (the scheduler's task). `forced` is taken from the flag that
    // trigger() sets, and the flag cleared. Raises when the profile list
    // cannot be read; the time of the check is written in every case.
    QCoro::Task<void> updateProfiles();

  protected:
    StreamPtr<ProfileUpdateOutcome> build() override;

  private:
    QCoro::Task<void> check(bool forced);

    bool forced_ = false;
    int cycle_ = 0;
    std::shared_ptr<PeriodicTaskScheduler> scheduler_;
};

}  // namespace velqor
