#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

#include "core/async/Subscription.h"
#include "core/state/Notifier.h"
#include "features/account/model/AppNotice.h"

namespace velqor {

class PreferencesStore;
class WorkerApi;

// The visible service notice, or none. Notices arrive with every account
// session and from an hourly notice request; a dismissed notice is
// remembered by its content hash in the preference store, so it stays
// hidden across restarts while a changed notice shows again.
// Holder: noticeProvider.
class NoticeNotifier : public Notifier<std::optional<AppNotice>> {
    Q_OBJECT

  public:
    // Time between two notice requests; the first one is this long after
    // the holder is built.
    static constexpr std::chrono::milliseconds pollInterval{std::chrono::hours(1)};
    // How many dismissed notices are remembered, the newest kept.
    static constexpr int maxDismissed = 20;

    // Hides the visible notice at once, then remembers it. Fails (after the
    // notice is gone) when the store refuses the write. Nothing when none
    // shows.
    QCoro::Task<void> dismiss();

  protected:
    std::optional<AppNotice> build() override;

  private:
    // Sets the value to `notice` unless it was dismissed.
    void apply(const std::optional<AppNotice>& notice);
    std::optional<AppNotice> visible(const std::optional<AppNotice>& notice);
    bool isDismissed(const AppNotice& notice);
    void schedulePoll();
    static QCoro::Task<void> poll(QPointer<NoticeNotifier> self, std::shared_ptr<WorkerApi> api);
    // Appends `hash` to the remembered ones (moved to the end when already
    // there), keeping the newest `maxDismissed`.
    static QCoro::Task<void> remember(std::shared_ptr<PreferencesStore> prefs, QString hash);
    static QCoro::Task<void> rememberQuietly(std::shared_ptr<PreferencesStore> prefs, QString hash);
    static QStringList dismissedHashes(const PreferencesStore& prefs);

    std::shared_ptr<PreferencesStore> prefs_;
    Subscription pollTimer_;
};

}  // namespace velqor
