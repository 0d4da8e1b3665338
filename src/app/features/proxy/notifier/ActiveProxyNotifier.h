#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "core/logger/AppLogger.h"
#include "core/state/AsyncStateHolder.h"
#include "core/state/Ref.h"
#include "tvcore.pb.h"
#include "utils/Throttler.h"

namespace velqor {

class ProxyRepository;

// The outbound traffic leaves through now: the first item of the first group
// on the core's main-outbound stream, or the empty outbound (every field at
// its default) when the core lists no group or the stream fails. State:
// loading, data or error (ProxyFailure.serviceNotRunning while not
// connected). Kept for the whole process once created; rebuilt when the core
// restart signal, the service-running answer or the repository changes.
// Holder: activeProxyNotifierProvider.
class ActiveProxyNotifier : public AsyncStateHolder<tvcore::OutboundInfo>,
                            private AppLogger<ActiveProxyNotifier> {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    // Whether there is an outbound to show (data, or kept through loading or error).
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY stateChanged)
    Q_PROPERTY(QString tagDisplay READ tagDisplay NOTIFY stateChanged)
    Q_PROPERTY(int urlTestDelay READ urlTestDelay NOTIFY stateChanged)
    Q_PROPERTY(QString ip READ ip NOTIFY stateChanged)
    Q_PROPERTY(QString countryCode READ countryCode NOTIFY stateChanged)
    Q_PROPERTY(QString org READ org NOTIFY stateChanged)

  public:
    // `now` times the latency-test throttle (one test a second).
    explicit ActiveProxyNotifier(Throttler::Clock now = Throttler::steadyNow);

    bool loading() const;
    bool hasError() const;
    bool hasValue() const;
    QString tagDisplay() const;
    int urlTestDelay() const;
    QString ip() const;
    QString countryCode() const;
    QString org() const;

    // Asks the core for a latency test of the main group and returns at once.
    // Dropped when the previous request came at most 1 s earlier; sends
    // nothing unless the state is data (still counted by the throttle). A
    // failed test is logged and ends in the uncaught-error handler.
    Q_INVOKABLE void urlTest();

  protected:
    void performBuild() override;

  private:
    static QCoro::Task<void> follow(Ref ref, QPointer<ActiveProxyNotifier> self);
    static QCoro::Task<void> runTest(std::shared_ptr<ProxyRepository> repository);
    void testStep();
    const tvcore::OutboundInfo* shown() const;

    Throttler throttler_;
};

}  // namespace velqor
