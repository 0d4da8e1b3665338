#pragma once

#include <QCoro/QCoroTask>
#include <memory>

#include "core/analytics/ReportingHub.h"
#include "core/logger/AppLogger.h"
#include "core/state/AsyncNotifier.h"
#include "core/state/NotifierProvider.h"

namespace velqor {

// The error-reporting switch: true while reporting is on. Its build reads
// "enable_analytics" (on when absent or of another kind).
//
// enableAnalytics() and disableAnalytics() act only on a settled state (not
// while loading or in error): they set loading, store the switch, register
// (or remove) the "analytics" log printer and start (or close) the reporting
// client, then settle on the new value. A client that does not start or
// close throws out of the operation (AnyErrorException) and leaves the state
// loading; start-up's "analytics" step then fails.
class AnalyticsController : public AsyncNotifier<bool>, private AppLogger<AnalyticsController> {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY stateChanged)

  public:
    using AppLogger::logger;

    // The settled value; false while loading or failed.
    bool isEnabled() const;

    QCoro::Task<void> enableAnalytics();
    QCoro::Task<void> disableAnalytics();

  protected:
    QCoro::Task<bool> build() override;

  private:
    bool isSettled() const;
};

inline const NotifierProvider<AnalyticsController> analyticsControllerProvider{
    "analyticsControllerProvider"};

}  // namespace velqor
