#include "WatchedProcess.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace velqor::helper {

namespace {

constexpr int kPollMs = 200;

int openPidfd(qint64 pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
    Q_UNUSED(pid);
    return -1;
#endif
}

}  // namespace

WatchedProcess::WatchedProcess(qint64 pid, QObject* parent) : QObject(parent), pid_(pid) {}

WatchedProcess::~WatchedProcess() {
    notifier_.reset();
    if (pidfd_ >= 0) {
        ::close(pidfd_);
    }
}

bool WatchedProcess::running() const {
    if (::kill(static_cast<pid_t>(pid_), 0) != 0 && errno != EPERM) {
        return false;
    }
    // A process that has ended but was not yet reaped by its parent still
    // answers kill(); its state reads Z.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid_));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray text = stat.read(4096);
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() || text[close + 2] != 'Z';
}

void WatchedProcess::start() {
    pidfd_ = openPidfd(pid_);
    if (pidfd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(pidfd_, QSocketNotifier::Read);
        // Readable once the process has ended, reaped or not.
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { report(); });
    }
    // Also without a pidfd of its own: the watch must not depend on it.
    connect(&poll_, &QTimer::timeout, this, &WatchedProcess::check);
    poll_.start(kPollMs);
    check();
}

void WatchedProcess::check() {
    if (!running()) {
        report();
    }
}

void WatchedProcess::report() {
    if (reported_) {
        return;
    }
    reported_ = true;
    poll_.stop();
    if (notifier_) {
        notifier_->setEnabled(false);
    }
    emit ended();
}

}  // namespace velqor::helper
