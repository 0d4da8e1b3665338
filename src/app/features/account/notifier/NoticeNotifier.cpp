/*
 * Keeps one service notice visible or hidden, fed by two sources: changes of the account session
 * and a self-renewing timer that asks the worker API. Both go through apply(), which filters the
 * notice against the dismissed hashes in the preference store before it becomes the state; build()
 * filters the current session's notice the same way. dismiss() clears the state first and writes
 * the hash afterwards, so later arrivals of the same content are filtered out. The hash list is
 * read from the store on each check and not cached here.
 */
#include "features/account/notifier/NoticeNotifier.h"

#include "core/async/FireAndForget.h"
#include "core/error/AnyErrorException.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "features/account/data/WorkerApiProvider.h"
#include "features/account/notifier/AccountSessionProvider.h"

namespace velqor {

namespace {

const QString kDismissedHashesKey = QStringLiteral("dismissed_notice_hashes");
const QString kLegacyDismissedIdKey = QStringLiteral("dismissed_notice_id");

}  // namespace

std::optional<AppNotice> NoticeNotifier::build() {
    auto ref = this->ref();
    // Only later changes count: the current session gives the first value.
    ref.listen(accountSessionProvider,
               [this](const auto&, const AsyncValue<std::optional<SessionState>>& next) {
                   // An update without a value, or with an empty session, leaves the shown notice
                   // alone; a session that carries no notice clears it.
                   const auto& session = next.value();
                   if (session && *session) {
                       apply((*session)->notice);
                   }
               });
    schedulePoll();
    ref.onDispose([this] { pollTimer_.cancel(); });

    const auto current = ref.read(accountSessionProvider);
    const auto& session = current.value();
    return session && *session ? visible((*session)->notice) : std::nullopt;
}

void NoticeNotifier::schedulePoll() {
    pollTimer_ = ref().container().scheduler().schedule(
        pollInterval, [self = QPointer<NoticeNotifier>(this)] {
            if (!self) {
                return;
            }
            // Re-arms before the request goes out, so neither a throw from the provider read nor a
            // failed request ends the polling.
            self->schedulePoll();
            std::shared_ptr<WorkerApi> api;
            try {
                api = self->ref().read(workerApiProvider);
            } catch (...) {
                return;
            }
            poll(self, std::move(api));
        });
}

// Static, with a guarded pointer, because the notifier can be destroyed while the request is
// awaited; the coroutine itself holds `api` until it finishes.
QCoro::Task<void> NoticeNotifier::poll(QPointer<NoticeNotifier> self,
                                       std::shared_ptr<WorkerApi> api) {
    std::optional<AppNotice> notice;
    try {
        notice = co_await api->getNotice();
    } catch (...) {
        // A failed request changes nothing; the next poll or session tries again.
        co_return;
    }
    if (self) {
        try {
            self->apply(notice);
        } catch (...) {
        }
    }
}

void NoticeNotifier::apply(const std::optional<AppNotice>& notice) {
    setState(visible(notice));
}

std::optional<AppNotice> NoticeNotifier::visible(const std::optional<AppNotice>& notice) {
    if (!notice || isDismissed(*notice)) {
        return std::nullopt;
    }
    return notice;
}

bool NoticeNotifier::isDismissed(const AppNotice& notice) {
    auto prefs = loadedPreferencesStore(ref(), QStringLiteral("The notice banner"));
    const auto hash = notice.contentHash();
    if (dismissedHashes(*prefs).contains(hash)) {
        return true;
    }
    // A notice dismissed before notices were remembered by their content
    // moves to the hash list the first time it shows up again.
    const auto legacy = prefs->getString(kLegacyDismissedIdKey);
    // The hash is written without waiting and the answer is true at once, so the banner does not
    // depend on the write; after a failed write the next check tries again.
    if (legacy && *legacy && **legacy == notice.id) {
        fireAndForget(rememberQuietly(std::move(prefs), hash), "NoticeNotifier.isDismissed");
        return true;
    }
    return false;
}

QCoro::Task<void> NoticeNotifier::dismiss() {
    const auto& shown = state();
    if (!shown) {
        co_return;
    }
    // Taken before setState(): `shown` refers to the state itself, which the next line empties.
    const auto hash = shown->contentHash();
    setState(std::nullopt);
    auto prefs = loadedPreferencesStore(ref(), QStringLiteral("The notice banner"));
    co_await remember(std::move(prefs), hash);
}

QStringList NoticeNotifier::dismissedHashes(const PreferencesStore& prefs) {
    const auto stored = prefs.getStringList(kDismissedHashesKey);
    return stored && *stored ? **stored : QStringList();
}

QCoro::Task<void> NoticeNotifier::remember(std::shared_ptr<PreferencesStore> prefs, QString hash) {
    auto hashes = dismissedHashes(*prefs);
    // Removing first stops a repeated hash from being listed twice and makes it the newest.
    // Example: with 20 stored, a new one brings the size to 21, so 21 - 20 = 1 entry is erased
    // from the front, the oldest.
    hashes.removeOne(hash);
    hashes.append(hash);
    if (hashes.size() > maxDismissed) {
        hashes.erase(hashes.begin(), hashes.begin() + (hashes.size() - maxDismissed));
    }
    const auto written = co_await prefs->setStringList(kDismissedHashesKey, std::move(hashes));
    if (!written) {
        throw AnyErrorException(written.error());
    }
}

QCoro::Task<void> NoticeNotifier::rememberQuietly(std::shared_ptr<PreferencesStore> prefs,
                                                  QString hash) {
    try {
        co_await remember(std::move(prefs), std::move(hash));
    } catch (...) {
    }
}

}  // namespace velqor
