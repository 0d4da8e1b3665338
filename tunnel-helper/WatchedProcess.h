#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

namespace velqor::helper {

// Tells when a process ends: at once through a pidfd where the kernel has
// them, else by looking every 200 ms.
class WatchedProcess : public QObject {
    Q_OBJECT

  public:
    explicit WatchedProcess(qint64 pid, QObject* parent = nullptr);
    ~WatchedProcess() override;

    // Whether the process runs now.
    bool running() const;
    // Starts watching; `ended` follows once the process is gone.
    void start();

  signals:
    void ended();

  private:
    void check();
    void report();

    qint64 pid_;
    int pidfd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer poll_;
    bool reported_ = false;
};

}  // namespace velqor::helper
