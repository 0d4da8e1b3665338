/*
 * Carries a termination signal from its handler to the event loop through a non-blocking socket
 * pair. The constructor opens the pair and attaches the reader before it installs the handlers.
 * The destructor restores the default handling before it closes the sockets, so that no later
 * signal writes to a closed descriptor.
 */
#include "host/QuitOnTerminationSignals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <cerrno>

namespace velqor::host {

namespace {

int terminationPair[2] = {-1, -1};

void onTerminationSignal(int) {
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(terminationPair[0], &byte, 1);
    errno = saved;
}

constexpr std::array<int, 3> kTerminationSignals{SIGTERM, SIGINT, SIGHUP};

}  // namespace

QuitOnTerminationSignals::QuitOnTerminationSignals(QObject* parent) : QObject(parent) {
    // A pair that is already open belongs to another instance; this one then gets no notifier, and
    // its destructor leaves the shared state alone.
    if (terminationPair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                                0, terminationPair) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(terminationPair[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [] {
        char bytes[16];
        // Empties the socket, 16 bytes at a time, so that old bytes do not activate the notifier
        // again.
        while (::read(terminationPair[1], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Lets system calls that support it resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : kTerminationSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

QuitOnTerminationSignals::~QuitOnTerminationSignals() {
    if (notifier_ == nullptr) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kTerminationSignals) {
        ::sigaction(signal, &action, nullptr);
    }
    ::close(terminationPair[0]);
    ::close(terminationPair[1]);
    terminationPair[0] = terminationPair[1] = -1;
}

}  // namespace velqor::host
