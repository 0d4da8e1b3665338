/*
 * Controls the tunnel helper through its loopback port and its command line: the port shows
 * whether a helper runs, and separate runs of the same executable carry the `tunnel` sub-commands.
 * `ensure` probes, launches with elevation if nothing answers, then probes again until the port
 * opens. `activate` neither probes nor launches, so `ensure` should have reported a running helper
 * first, while `deactivate` and `shutdown` probe for themselves and do nothing when the port is
 * silent. The public methods hand copies of the launcher and settings to free coroutines, which
 * therefore never touch the service object after a suspension.
 */
#include "features/connection/data/MacosTunHelperService.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>

#include "core/logger/Logger.h"
#include "platform/elevation/ShellText.h"
#include "platform/process/ProcessRunner.h"

namespace velqor {

namespace {

using namespace std::chrono_literals;
using platform::ElevatedLauncher;
using platform::ProcessRunner;

// Bounds a whole probe, not each wait inside it.
constexpr auto kProbeTimeout = 300ms;
// 40 rounds with a 200 ms pause give at least 8 s for the helper to come up; if every probe also
// used its full 300 ms, the wait would near 20 s.
constexpr int kLaunchProbes = 40;
constexpr auto kLaunchProbeInterval = 200ms;

// Takes its parameters by value because the coroutine frame must own them across the await.
QCoro::Task<bool> launchElevated(std::shared_ptr<ElevatedLauncher> launcher, QString helperPath,
                                 QString dataDirectory) {
    // The helper is given this application's own process id to watch.
    const auto command = MacosTunHelperService::launchCommand(helperPath, dataDirectory,
                                                              QCoreApplication::applicationPid());
    // A throwing launcher counts as a refused launch, so `ensure` ends with `unavailable` instead
    // of an exception.
    try {
        const bool launched = co_await launcher->launch(helperPath, command);
        co_return launched;
    } catch (...) {
        co_return false;
    }
}

// Awaited results go into a named value before any test: g++ 12 miscompiles a
// co_await inside an if condition (the awaiting frame is resumed as garbage).
QCoro::Task<MacosTunHelper> ensureHelper(std::shared_ptr<ElevatedLauncher> launcher,
                                         MacosTunHelperSettings settings) {
    // Probing first means a helper that already runs is reused without another request for
    // administrator rights.
    const bool answering = co_await MacosTunHelperService::isPortOpen(settings.livenessPort);
    if (answering) {
        co_return MacosTunHelper::helperRunning;
    }
    const auto helperPath = settings.helperPath();
    // Checked before the launch, so that nobody is asked for rights to start a file that does not
    // exist.
    if (!QFileInfo(helperPath).isFile()) {
        co_return MacosTunHelper::unavailable;
    }
    const bool launched = co_await launchElevated(launcher, helperPath, settings.dataDirectory);
    if (!launched) {
        co_return MacosTunHelper::unavailable;
    }
    // The launch command puts the helper in the background, so a successful launch does not yet
    // mean it listens; only an open port does. Each round pauses before it probes.
    for (int round = 0; round < kLaunchProbes; ++round) {
        co_await settings.pause(kLaunchProbeInterval);
        const bool up = co_await MacosTunHelperService::isPortOpen(settings.livenessPort);
        if (up) {
            co_return MacosTunHelper::helperRunning;
        }
    }
    co_return MacosTunHelper::unavailable;
}

// What the helper said on its way out, as one printable line for the log.
QString helperReason(const ProcessRunner::Outcome& outcome) {
    QString text;
    // Line breaks and tabs become spaces, which `simplified` then collapses: "not
    // root\n\tstopping" is logged as "not root stopping".
    for (const QChar c : outcome.errorText.trimmed()) {
        text += c.isPrint() ? c : QChar(QLatin1Char(' '));
    }
    text = text.simplified();
    // With no error text the exit status stands in, and an absent status means the process did not
    // end normally in time.
    if (text.isEmpty()) {
        return outcome.exitCode ? QStringLiteral("it ended with status %1").arg(*outcome.exitCode)
                                : QStringLiteral("it did not end normally in time");
    }
    return text;
}

QCoro::Task<bool> activateTunnel(MacosTunHelperSettings settings, QStringList arguments) {
    const auto outcome = co_await ProcessRunner::runKeepingErrors(settings.helperPath(), arguments,
                                                                  settings.activateLimit);
    // An absent exit code compares unequal to 0, so a timeout counts as a failure too.
    if (outcome.exitCode == 0) {
        co_return true;
    }
    // The helper says why (not root, no nftables, no cgroup2, the core's
    // port silent): app.log keeps it beside the fall-back that follows.
    Logger::named(QStringLiteral("MacosTunHelperService"))
        .warning(QStringLiteral("tunnel activate failed: ") + helperReason(outcome));
    co_return false;
}

// Runs one sub-command when a helper answers; its outcome is of no interest.
QCoro::Task<> tellRunningHelper(MacosTunHelperSettings settings, QStringList arguments,
                                std::chrono::milliseconds limit) {
    // A silent port means there is no helper to tell, so no process is started.
    const bool answering = co_await MacosTunHelperService::isPortOpen(settings.livenessPort);
    if (!answering) {
        co_return;
    }
    co_await ProcessRunner::run(settings.helperPath(), arguments, limit);
}

}  // namespace

MacosTunHelperService::MacosTunHelperService(std::shared_ptr<platform::ElevatedLauncher> launcher,
                                             MacosTunHelperSettings settings)
    : launcher_(std::move(launcher)), settings_(std::move(settings)) {}

QCoro::Task<MacosTunHelper> MacosTunHelperService::ensure() const {
    return ensureHelper(launcher_, settings_);
}

QCoro::Task<bool> MacosTunHelperService::activate(int port, QString stack, bool strictRoute) const {
    return activateTunnel(settings_, activateArguments(port, stack, strictRoute));
}

QCoro::Task<> MacosTunHelperService::deactivate() const {
    QStringList arguments = {QStringLiteral("tunnel"), QStringLiteral("deactivate")};
    return tellRunningHelper(settings_, arguments, settings_.deactivateLimit);
}

QCoro::Task<> MacosTunHelperService::shutdown() const {
    QStringList arguments = {QStringLiteral("tunnel"), QStringLiteral("exit")};
    return tellRunningHelper(settings_, arguments, settings_.exitLimit);
}

// Connects and reads the final socket state; a refused connection and a timeout both give false.
QCoro::Task<bool> MacosTunHelperService::isPortOpen(quint16 port) {
    QTcpSocket socket;
    // Keeps an application-wide proxy from answering for, or diverting, the loopback connection.
    socket.setProxy(QNetworkProxy::NoProxy);
    const QDeadlineTimer deadline(kProbeTimeout);
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    // `stateChanged` also fires for steps in between, such as entering the connecting state, so
    // the state is tested again after each signal. Every wait gets only the time left until the
    // shared deadline.
    while (socket.state() != QAbstractSocket::ConnectedState &&
           socket.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        // Rounds up, so that 0.4 ms left waits 1 ms and not 0.
        const auto remaining =
            std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
        co_await qCoro(&socket, &QAbstractSocket::stateChanged, remaining);
    }
    const bool open = socket.state() == QAbstractSocket::ConnectedState;
    // The result is read before this call, since `abort` resets the socket to unconnected.
    socket.abort();
    co_return open;
}

// Both paths are quoted because the text goes through a shell. The redirections detach the helper
// from the shell's streams and the final `&` lets the shell return at once; for pid 4711 the text
// ends in "tunnel run --watch-pid 4711 </dev/null >/dev/null 2>&1 &".
QString MacosTunHelperService::launchCommand(const QString& helperPath,
                                             const QString& dataDirectory, qint64 pid) {
    return shellQuote(helperPath) + QStringLiteral(" -D ") + shellQuote(dataDirectory) +
           QStringLiteral(" tunnel run --watch-pid ") + QString::number(pid) +
           QStringLiteral(" </dev/null >/dev/null 2>&1 &");
}

QStringList MacosTunHelperService::activateArguments(int port, const QString& stack,
                                                     bool strictRoute) {
    // These go to the process as a list, without a shell, so `stack` needs no quoting. The strict
    // route flag carries its value in the same argument, as in "--strict-route=true".
    return {QStringLiteral("tunnel"),
            QStringLiteral("activate"),
            QStringLiteral("--port"),
            QString::number(port),
            QStringLiteral("--stack"),
            stack,
            QStringLiteral("--strict-route=") +
                (strictRoute ? QStringLiteral("true") : QStringLiteral("false"))};
}

QString MacosTunHelperService::shellQuote(const QString& s) {
    return platform::ShellText::shellQuote(s);
}

QString MacosTunHelperService::appleScriptEscape(const QString& s) {
    return platform::ShellText::appleScriptEscape(s);
}

}  // namespace velqor
