#pragma once

#include <QObject>

class QSocketNotifier;

namespace velqor::host {

// Turns SIGTERM, SIGINT and SIGHUP into an ordinary quit of the event loop,
// so that the process ends the way a quit from the menu ends it: the session
// tears down and the libraries' exit handlers run (the proxy core puts the
// desktop's proxy setting back there). The handler only writes a byte to a
// socket pair; the quit happens on the event loop. One per process.
class QuitOnTerminationSignals : public QObject {
  public:
    explicit QuitOnTerminationSignals(QObject* parent = nullptr);
    ~QuitOnTerminationSignals() override;

    // False when the signals could not be caught (they then end the process
    // as before).
    bool installed() const { return notifier_ != nullptr; }

  private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace velqor::host
