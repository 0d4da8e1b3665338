#pragma once

#include <QObject>
#include <memory>

#include "platform/process/TerminationSignals.h"

class QSocketNotifier;

namespace velqor::platform {

// TerminationSignals for SIGTERM, SIGINT and SIGHUP. The signal handler
// only writes the signal's number to a pipe (all it may safely do); a
// QSocketNotifier on the pipe's other end hands it to the event loop, where
// the handler runs, or, without one, the event loop ends. A second signal
// before the process ended ends it at once, as the signal's default would.
// One instance at a time; it puts the earlier dispositions back when it
// goes.
class PosixTerminationSignals : public QObject, public TerminationSignals {
    Q_OBJECT

  public:
    explicit PosixTerminationSignals(QObject* parent = nullptr);
    ~PosixTerminationSignals() override;

    // False when the pipe or a handler could not be set up; the signals
    // then keep their defaults.
    bool isInstalled() const { return installed_; }

    void setHandler(Handler handler) override;

  private:
    void onSignal();

    Handler handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};

}  // namespace velqor::platform
