#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace velqor::helper {

// SIGTERM, SIGINT and SIGHUP as a signal on the event loop, so that the
// helper ends the way `tunnel exit` ends it. One per process.
class QuitSignals : public QObject {
    Q_OBJECT

  public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

  signals:
    void received();

  private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace velqor::helper
