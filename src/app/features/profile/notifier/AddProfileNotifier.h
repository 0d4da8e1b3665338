#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

#include "core/async/CancellationToken.h"
#include "core/async/DeferredResult.h"
#include "core/logger/AppLogger.h"
#include "core/state/AsyncNotifier.h"
#include "features/profile/model/ProfileFailure.h"
#include "features/profile/model/UserOverride.h"

namespace velqor {

class ProfileRepository;
class ProviderContainer;

// Adds a profile the user hands over: pasted text (a subscription link, a
// deep link or configuration content) or the add-profile sheet's manual
// form. Its state is the add's progress: none before the first add, loading
// while one runs, done after a successful one, error after a failed one. One
// add at a time: a request while one runs is ignored. Its own listener shows
// the toast "Profile saved successfully" or the alert "Failed to add
// profile" (none for a download the user cancelled). Kept 60 s after its
// last listener leaves, so an add outlives the sheet that started it.
//
// Resetting the holder (the sheet's Cancel) cancels the download of the
// latest add from a link and goes back to no value at once. An add that goes
// on regardless (content, the manual form, a link whose download had ended)
// reports its outcome later; while a newer add runs, it only shows its toast
// or alert and leaves the newer add's progress alone.
class AddProfileNotifier : public AsyncNotifier<std::optional<std::monostate>>,
                           private AppLogger<AddProfileNotifier> {
    Q_OBJECT
    Q_PROPERTY(bool adding READ isAdding NOTIFY stateChanged)

  public:
    AddProfileNotifier();

    bool isAdding() const;

    // Adds a subscription link or deep link (a stored subscription with the
    // same link is refreshed instead), or else the text as a local profile.
    // Ends when the add has ended; never raises.
    QCoro::Task<void> addClipboard(QString text);
    // Adds, or refreshes, the subscription of `url` with the manual form's
    // override. Ends when the add has ended; never raises.
    QCoro::Task<void> addManual(QString url, UserOverride userOverride);

  protected:
    QCoro::Task<std::optional<std::monostate>> build() override;

  private:
    using Add = std::function<DeferredResult<void, ProfileFailure>(ProfileRepository& repository)>;

    // Runs `add` on the repository and hands its outcome to finish(). The
    // caller keeps `add` and `successLine` until it ends.
    QCoro::Task<void> runAdd(quint64 startedIn, const Add& add, const QString& successLine);
    // The outcome of an add begun during build number `startedIn`.
    void finish(quint64 startedIn, AsyncValue<std::optional<std::monostate>> outcome);
    void onStateChanged();
    void report(const AsyncValue<std::optional<std::monostate>>& state);

    QPointer<ProviderContainer> container_;
    // The token of the latest add from a link.
    std::optional<CancellationToken> cancelToken_;
    // Counts builds; a reset starts a new one.
    quint64 builds_ = 0;
};

}  // namespace velqor
