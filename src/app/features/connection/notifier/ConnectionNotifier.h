#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

#include "core/logger/AppLogger.h"
#include "core/state/AsyncStateHolder.h"
#include "features/connection/model/ConnectionStatus.h"
#include "features/profile/model/ProfileEntity.h"
#include "singbox/model/ConnectionFailure.h"
#include "utils/SingleCall.h"

namespace velqor {

class ProviderContainer;

// The connection state, following the core's status, and the one place that
// decides what connect, disconnect and reconnect do, tunnel mode included.
//
// State: loading before the first status, then each status the core
// reports; error after a failed connect, disconnect or reconnect (or an
// error of the status stream) until the core reports again. Connects are
// single-flight: a connect asked for while one runs is dropped.
class ConnectionNotifier : public AsyncStateHolder<ConnectionStatus>,
                           private AppLogger<ConnectionNotifier> {
    Q_OBJECT
    Q_PROPERTY(bool connected READ isConnected NOTIFY stateChanged)

  public:
    ConnectionNotifier();

    bool isConnected() const;

    // Connects or disconnects according to the state; returns once a
    // disconnect has finished, at once for a connect.
    QCoro::Task<void> toggleConnection();
    // Disconnects when connected or connecting.
    QCoro::Task<void> abortConnection();
    // While connected: applies the options again and restarts the core with
    // `profile`, or disconnects when there is none.
    QCoro::Task<void> reconnect(std::optional<ProfileEntity> profile);

    Q_INVOKABLE void toggle();

    // Whether a failed start looks like missing rights for the tunnel.
    static bool isPrivilegeFailure(const ConnectionFailure& failure);

  protected:
    void performBuild() override;

  private:
    // Not named Value: that would hide the holder's value type (ConnectionStatus).
    using StatusValue = AsyncValue<ConnectionStatus>;

    void onStatus(const ConnectionStatus& status);
    // Whether the state already shows `status`: as its data, or as the value
    // kept while it rebuilds.
    bool holds(const ConnectionStatus& status) const;
    void onStateChanged();
    // A connection lost on its own: a toast and the tray's notification.
    void tellOfLoss(const StatusValue& previous, const StatusValue& next);
    void onActiveProfile(const std::optional<ProfileEntity>& next);
    void connectGuarded();
    QCoro::Task<void> connectThrottled();
    QCoro::Task<void> onConnectFailure(ConnectionFailure failure);
    QCoro::Task<void> activateDesktopTunnel();
    QCoro::Task<void> disconnectNow();
    QCoro::Task<void> fallBackToSystemProxy(QString toast);
    QCoro::Task<void> showAlert(ConnectionFailure failure);
    void setFailure(const ConnectionFailure& failure);
    ProviderContainer& container() const;

    SingleCall singleCall_;
    QPointer<ProviderContainer> container_;
    std::optional<StatusValue> observed_;
    std::optional<ProfileEntity> activeProfile_;
    // Set when this holder's own disconnect lowers the tunnel, cleared by the
    // next connected status: the drop to disconnected that follows must not
    // lower it again.
    bool tunnelLowered_ = false;
};

}  // namespace velqor
