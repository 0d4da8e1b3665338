#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "core/logger/AppLogger.h"
#include "core/state/AsyncStateHolder.h"
#include "core/state/Ref.h"
#include "features/proxy/widget/OutboundListModel.h"
#include "tvcore.pb.h"

namespace velqor {

// The group shown on the proxies page: the first group of the core's group
// stream, sorted by the proxies sort mode. State: loading, data (a group, or
// null when the core lists none) or error (ProxyFailure: serviceNotRunning
// while not connected, unexpected when the core's stream fails; a later
// group replaces the error).
//
// Rebuilt when the core restart signal, the service-running answer, the sort
// mode or the repository changes; kept 15 s after its last watcher leaves.
// Holder: proxiesOverviewNotifierProvider.
//
// Views bind to `items`, a list model of the shown group's outbounds that is
// updated in place, and call changeProxyFromView / urlTestFromView, whose
// failures go to the application's uncaught-error handler.
class ProxiesOverviewNotifier
    : public AsyncStateHolder<std::shared_ptr<const tvcore::OutboundGroup>>,
      private AppLogger<ProxiesOverviewNotifier> {
    Q_OBJECT
    Q_PROPERTY(QObject* items READ items CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    // Data with a group (the grid); data without one shows the empty text.
    Q_PROPERTY(bool hasGroup READ hasGroup NOTIFY stateChanged)
    // The error's short presentation ("Service is not running"); empty without error.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

  public:
    using Group = std::shared_ptr<const tvcore::OutboundGroup>;

    ProxiesOverviewNotifier();

    OutboundListModel* items() const { return model_; }
    bool loading() const;
    bool hasError() const;
    bool hasGroup() const;
    QString errorText() const;

    // Chooses `outboundTag` in the group `groupTag`. On success the shown
    // group marks it chosen at once; a failure is logged and thrown.
    QCoro::Task<void> changeProxy(QString groupTag, QString outboundTag);
    // Starts a latency test of the group "select" when the state is data; a
    // failure is logged and thrown.
    QCoro::Task<void> urlTest();

    Q_INVOKABLE void changeProxyFromView(const QString& groupTag, const QString& outboundTag);
    Q_INVOKABLE void urlTestFromView();

  protected:
    void performBuild() override;

  private:
    static QCoro::Task<void> follow(Ref ref, QPointer<ProxiesOverviewNotifier> self);
    void publish(Group group);
    void fail(AnyError error);

    OutboundListModel* model_;
};

}  // namespace velqor
