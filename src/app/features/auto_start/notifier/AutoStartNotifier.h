#pragma once

#include <QCoro/QCoroTask>
#include <chrono>
#include <memory>

#include "core/async/Subscription.h"
#include "core/logger/InfraLogger.h"
#include "core/state/AsyncNotifier.h"
#include "features/auto_start/data/PluginAutoStartService.h"
#include "features/auto_start/model/AutoStartStatus.h"

namespace velqor {

// Launch at login: the status read from the host at start and every 900 s,
// and the user's switch. Logs on "AutoStartNotifier".
class AutoStartNotifier : public AsyncNotifier<AutoStartStatus>,
                          private InfraLogger<AutoStartNotifier> {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY stateChanged)

  public:
    using InfraLogger::logger;
    static constexpr std::chrono::seconds kRefreshPeriod{900};

    bool isEnabled() const;

    // Reads the status again and publishes it; a failed read throws and
    // leaves the value as it was.
    QCoro::Task<AutoStartStatus> updateStatus();
    // Records the intent, switches launch at login on or off, reads the
    // status back and publishes it. A channel failure throws.
    QCoro::Task<void> enable();
    QCoro::Task<void> disable();

    Q_INVOKABLE void setEnabled(bool enabled);

  protected:
    QCoro::Task<AutoStartStatus> build() override;

  private:
    void scheduleRefresh();
    QCoro::Task<void> change(bool enabled);

    std::shared_ptr<PluginAutoStartService> service_;
    Subscription refresh_;
};

}  // namespace velqor
