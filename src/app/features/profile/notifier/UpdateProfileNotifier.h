#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>
#include <variant>

#include "core/logger/AppLogger.h"
#include "core/state/AsyncNotifier.h"
#include "features/profile/model/RemoteProfileEntity.h"

namespace velqor {

class ProviderContainer;

// Refreshes one subscription on request and shows the outcome: none before
// the first update, loading while one runs, done after a successful one,
// error after a failed one. One update at a time: a request while one runs is
// ignored. Its own listener shows the toast "Profile updated successfully"
// or the alert "Failed to update profile". Kept 60 s after its last listener
// leaves.
class UpdateProfileNotifier : public AsyncNotifier<std::optional<std::monostate>>,
                              private AppLogger<UpdateProfileNotifier> {
    Q_OBJECT
    Q_PROPERTY(bool updating READ isUpdating NOTIFY stateChanged)

  public:
    explicit UpdateProfileNotifier(QString id);

    bool isUpdating() const;

    // Downloads and parses the profile's link again; when it is the active
    // profile, reconnects with its refreshed value. Never raises.
    QCoro::Task<void> updateProfile(RemoteProfileEntity profile);

  protected:
    QCoro::Task<std::optional<std::monostate>> build() override;

  private:
    void onStateChanged();

    QString id_;
    QPointer<ProviderContainer> container_;
};

}  // namespace velqor
