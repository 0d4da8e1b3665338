/*
 * Turns termination signals into an ordinary call on the event loop. A signal handler may do only
 * async-signal-safe work, so it writes one byte to a pipe; a socket notifier sees the pipe become
 * readable and runs the set handler, or quits the application when there is none. The pipe, the
 * request flag and the saved actions are global, because a signal handler gets no object, so only
 * one instance can be in place at a time.
 */
#include "platform/process/PosixTerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>

namespace velqor::platform {

namespace {

constexpr std::array<int, 3> kTerminationSignals{SIGTERM, SIGINT, SIGHUP};

// Shared with the signal handler: the pipe and whether a request is being
// handled already.
int terminationPipe[2] = {-1, -1};
std::atomic<bool> terminationRequested{false};
struct sigaction previousActions[kTerminationSignals.size()];

void onTerminationSignal(int number) {
    if (terminationRequested.exchange(true)) {
        // The second request: end now, as the signal's default does.
        ::signal(number, SIG_DFL);
        ::raise(number);
        ::_exit(128 + number);
    }
    // The write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const auto written = ::write(terminationPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

PosixTerminationSignals::PosixTerminationSignals(QObject* parent) : QObject(parent) {
    // Non-blocking, so the signal handler cannot hang on a full pipe and the loop in onSignal ends
    // on an empty one. Close-on-exec keeps the pipe out of programs started later.
    if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    terminationRequested = false;
    notifier_ = std::make_unique<QSocketNotifier>(terminationPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &PosixTerminationSignals::onSignal);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    installed_ = true;
    for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
        const int number = kTerminationSignals[i];
        if (::sigaction(number, nullptr, &previousActions[i]) != 0) {
            installed_ = false;
            continue;
        }
        // A signal ignored by whoever started us (nohup, a shell's background
        // job) stays ignored: it was not meant to end the app.
        if (previousActions[i].sa_handler == SIG_IGN) {
            continue;
        }
        installed_ = ::sigaction(number, &action, nullptr) == 0 && installed_;
    }
}

PosixTerminationSignals::~PosixTerminationSignals() {
    // The old actions come back before the pipe closes, so a late signal does not write to a
    // closed descriptor.
    for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
        ::sigaction(kTerminationSignals[i], &previousActions[i], nullptr);
    }
    notifier_.reset();
    for (int& end : terminationPipe) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
}

void PosixTerminationSignals::setHandler(Handler handler) {
    handler_ = std::move(handler);
}

void PosixTerminationSignals::onSignal() {
    char byte = 0;
    // Empties the pipe; with a byte left in it the notifier would fire again.
    while (::read(terminationPipe[0], &byte, 1) == 1) {
    }
    if (handler_) {
        handler_();
    } else {
        QCoreApplication::quit();
    }
}

}  // namespace velqor::platform
