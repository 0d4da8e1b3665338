/*
 * A PeriodicTaskScheduler made in build() calls updateProfiles(), which takes the forced flag and
 * hands over to check(). That reads the time of the previous check, refreshes nothing when it is
 * under 15 minutes old and the check is not forced, and otherwise takes one snapshot of the
 * profile list and refreshes the due remote profiles in sequence. A refresh is reported by a toast
 * and a setData(), which is how outcomes reach listeners. The awaits in check() may outlast the
 * notifier or the container, so both are held through QPointer and tested before use.
 */
#include "features/profile/notifier/ForegroundProfilesUpdateNotifier.h"

#include <QPointer>
#include <QRegularExpression>
#include <exception>
#include <vector>

#include "core/async/Completer.h"
#include "core/db/tables/RowText.h"
#include "core/error/AnyErrorException.h"
#include "core/localization/Translations.h"
#include "core/localization/TranslationsProvider.h"
#include "core/model/Failures.h"
#include "core/notification/InAppNotificationControllerProvider.h"
#include "core/preferences/Preferences.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/profile/data/ProfileRepositoryProvider.h"

namespace velqor {

namespace foregroundupdate {

constexpr auto tooSoonLimit = std::chrono::seconds(900);

std::shared_ptr<const Translations> currentTranslations(ProviderContainer& container) {
    const auto current = container.read(translationsProvider);
    if (current.hasValue() && *current.value()) {
        return *current.value();
    }
    return std::make_shared<Translations>();
}

QDateTime localNow(const ProviderContainer& container) {
    // Takes the time from the container's scheduler rather than the system clock, so a hand-driven
    // scheduler also drives the due and too-soon tests.
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
        container.scheduler().currentTime().time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(since.count(), Qt::LocalTime);
}

QString previousRunText(const std::optional<QDateTime>& previous) {
    return previous ? rowtext::of(*previous) : QStringLiteral("null");
}

// The first list the repository gives, in the default order.
QCoro::Task<Result<std::vector<ProfileEntity>, ProfileFailure>> firstProfileList(
    std::shared_ptr<ProfileRepository> repository) {
    using Item = Result<std::vector<ProfileEntity>, ProfileFailure>;
    auto stream = repository->watchAll();
    Completer<Item> first;
    // The subscription stays in this frame until the future completes; the first item or error
    // resumes the coroutine, and a stream error comes out as an AnyErrorException.
    auto subscription = stream->listen(
        [first](const Item& item) { first.complete(item); },
        [first](const AnyError& error) { first.completeError(AnyErrorException(error)); });
    co_return co_await first.future();
}

}  // namespace foregroundupdate

namespace fu = foregroundupdate;

bool ForegroundProfilesUpdateNotifier::isDue(const RemoteProfileEntity& profile, bool forced,
                                             const QDateTime& now) {
    // Forced comes first, so even a profile without options is refreshed.
    if (forced) {
        return true;
    }
    if (!profile.options) {
        return false;
    }
    const auto interval = profile.options->updateInterval;
    // Zero or less is due at each check, even when lastUpdate is invalid; hence this test before
    // the one below.
    if (interval.count() <= 0) {
        return true;
    }
    // With an interval of 3600 s and a last update at 10:00:00.000, 3,600,000 ms must have passed:
    // due at 11:00:00.000, not at 10:59:59.999. An invalid lastUpdate is not due here.
    return profile.lastUpdate.isValid() &&
           profile.lastUpdate.msecsTo(now) >=
               std::chrono::duration_cast<std::chrono::milliseconds>(interval).count();
}

QString ForegroundProfilesUpdateNotifier::lastCheckKey() {
    return QStringLiteral("profiles_update_check");
}

PeriodicTaskScheduler::Settings ForegroundProfilesUpdateNotifier::schedulerSettings() {
    return {.name = QStringLiteral("profiles update worker"),
            .interval = std::chrono::seconds(900),
            .timeout = std::chrono::seconds(300),
            .shortestSleep = std::chrono::seconds(300),
            .longestSleep = std::chrono::seconds(10800)};
}

QString ForegroundProfilesUpdateNotifier::formatCheckTime(const QDateTime& local) {
    // No offset is written, so parseCheckTime() can only read the text as local time; a change of
    // the system's zone shifts the instant it stands for.
    return local.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> ForegroundProfilesUpdateNotifier::parseCheckTime(const QString& text) {
    // Date, "T" (or a space), time of day, optional fraction; no zone.
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?$)"));
    const auto match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    QString fraction = match.captured(7);
    // Pads and cuts to three digits: "5" becomes "500" and 500 ms, "05" becomes 50 ms, and
    // "123456" becomes 123 ms, cut and not rounded.
    const int msec = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.captured(6).isEmpty() ? 0 : match.captured(6).toInt(), msec);
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    const QDateTime result(date, time, Qt::LocalTime);
    if (!result.isValid()) {
        return std::nullopt;
    }
    return result;
}

StreamPtr<ProfileUpdateOutcome> ForegroundProfilesUpdateNotifier::build() {
    cycle_ = 0;
    QPointer<ForegroundProfilesUpdateNotifier> self(this);
    auto scheduler = std::make_shared<PeriodicTaskScheduler>(
        schedulerSettings(),
        [self]() -> QCoro::Task<void> {
            // The scheduler can call the task after the notifier is gone; it then gets a coroutine
            // that has nothing to do and ends at once.
            if (!self) {
                return []() -> QCoro::Task<void> { co_return; }();
            }
            logger().debug(QStringLiteral("cycle [%1]").arg(self->cycle_));
            ++self->cycle_;
            return self->updateProfiles();
        },
        ref().container().scheduler());
    // Kept before the intro is looked at, so that trigger() has a scheduler even when the loop is
    // not started.
    scheduler_ = scheduler;
    // Each build makes its own scheduler, so the one before it must be stopped or two loops would
    // check side by side. The callback holds the scheduler, not this object.
    ref().onDispose([scheduler] { scheduler->stop(); });

    if (ref().watch(Preferences::introCompleted)) {
        logger().debug(QStringLiteral("intro done, starting"));
        scheduler->start();
    } else {
        logger().debug(QStringLiteral("intro in process, skipping"));
    }
    return Stream<ProfileUpdateOutcome>::create();
}

QCoro::Task<void> ForegroundProfilesUpdateNotifier::trigger() {
    logger().debug(QStringLiteral("triggering update"));
    // Set before runNow(), whose task takes the flag as it starts.
    forced_ = true;
    auto scheduler = scheduler_;
    if (scheduler) {
        co_await scheduler->runNow();
    }
}

QCoro::Task<void> ForegroundProfilesUpdateNotifier::updateProfiles() {
    // Taken and cleared before the check starts, so a trigger() during a long check is not lost
    // but forces the following one.
    const bool forced = std::exchange(forced_, false);
    return check(forced);
}

QCoro::Task<void> ForegroundProfilesUpdateNotifier::check(bool forced) {
    QPointer<ForegroundProfilesUpdateNotifier> self(this);
    QPointer<ProviderContainer> container(&ref().container());
    const auto store = co_await container->future(preferencesStoreProvider);
    // Leaving here, or at the same test further down, ends the check without writing its time.
    if (!container) {
        co_return;
    }

    // Kept for later because a handler cannot co_await, and the time of the check has to be
    // written before the error goes on to the scheduler.
    std::exception_ptr failure;
    try {
        const auto stored = store->getString(lastCheckKey());
        // A failed read, a missing value and unparsable text all count as no previous check, so
        // the check runs.
        const auto previous =
            stored && *stored ? parseCheckTime(**stored) : std::optional<QDateTime>();
        const QDateTime now = fu::localNow(*container);
        // After a check that ended at 10:00:00, one at 10:14:59 is too soon and one at 10:15:00
        // runs. A stored time in the future, as after the clock was set back, is too soon as well.
        if (!forced && previous && previous->addSecs(fu::tooSoonLimit.count()) > now) {
            logger().debug(
                QStringLiteral("too soon! previous run: [%1]").arg(fu::previousRunText(previous)));
        } else {
            logger().debug(QStringLiteral("%1running, previous run: [%2]")
                               .arg(forced ? QStringLiteral("[FORCED] ") : QString(),
                                    fu::previousRunText(previous)));
            const auto repository = co_await container->future(profileRepositoryProvider);
            if (!container) {
                co_return;
            }
            const auto list = co_await fu::firstProfileList(repository);
            if (!container) {
                co_return;
            }
            if (!list) {
                logger().error(QStringLiteral("error getting profiles"),
                               Failures::toAnyError(list.error()));
                // Goes to the handler below, not straight to the caller, so the time is still
                // written.
                throw AnyErrorException(Failures::toAnyError(list.error()));
            }
            std::vector<RemoteProfileEntity> remotes;
            for (const auto& profile : *list) {
                if (const auto* remote = profile.remote()) {
                    remotes.push_back(*remote);
                }
            }
            for (const auto& profile : remotes) {
                if (!container) {
                    co_return;
                }
                if (!isDue(profile, forced, fu::localNow(*container))) {
                    logger().debug(
                        QStringLiteral("skipping profile [%1] update. last successful update: "
                                       "[%2] - interval: [%3]")
                            .arg(profile.id, rowtext::of(profile.lastUpdate),
                                 profile.options
                                     ? rowtext::of(
                                           std::chrono::duration_cast<std::chrono::microseconds>(
                                               profile.options->updateInterval))
                                     : QStringLiteral("null")));
                    continue;
                }
                // Awaited inside the loop, so one refresh ends before the next begins. A failure
                // result is only reported and the loop goes on; an exception ends it.
                const auto result = co_await repository->upsertRemote(profile.url)();
                if (!container) {
                    co_return;
                }
                const auto texts = fu::currentTranslations(*container);
                const auto toasts = container->read(inAppNotificationControllerProvider);
                if (!result) {
                    logger().debug(QStringLiteral("error updating profile [%1]").arg(profile.id),
                                   Failures::toAnyError(result.error()));
                    toasts->showErrorToast(
                        texts->pages().profiles().msg().update().failureNamed(profile.name));
                    if (self) {
                        self->setData(ProfileUpdateOutcome{profile.name, false});
                    }
                } else {
                    logger().debug(
                        QStringLiteral("profile [%1] updated successfully").arg(profile.id));
                    toasts->showSuccessToast(
                        texts->pages().profiles().msg().update().successNamed(profile.name));
                    if (self) {
                        self->setData(ProfileUpdateOutcome{profile.name, true});
                    }
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }

    // The time of this check, whatever its outcome.
    const QDateTime end = container ? fu::localNow(*container) : QDateTime::currentDateTime();
    const auto written = co_await store->setString(lastCheckKey(), formatCheckTime(end));
    if (!written) {
        logger().warning(QStringLiteral("could not store the time of the check"), written.error());
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace velqor
