/*
 * Runs one child process and passes on what it says. start() launches it, feeds it the
 * configuration and polls the ports until all of them answer; after that, output and exit arrive
 * as QProcess signals and go to print_. Lines are also collected in said_, so that a failed start
 * can quote them. stop() sets stopping_ before it ends the child, which keeps the exit handler
 * quiet about an end that was asked for.
 */
#include "LocalServerProcess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

namespace velqor::accountservice {

LocalServerProcess::LocalServerProcess(Print print) : print_(std::move(print)) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { forwardOutput(); });
    QObject::connect(&process_, &QProcess::finished, [this](int code, QProcess::ExitStatus how) {
        forwardOutput();
        if (!stopping_) {
            print_(
                how == QProcess::NormalExit
                    ? QStringLiteral("local servers stopped: v2ray exited with status %1").arg(code)
                    : QStringLiteral("local servers stopped: v2ray was killed"));
        }
    });
}

LocalServerProcess::~LocalServerProcess() {
    // The exit handler uses other members, so the child has to be gone before they are destroyed.
    stop();
}

void LocalServerProcess::stop() {
    stopping_ = true;
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        // SIGTERM gets three seconds, then SIGKILL three more, so this can block for about six.
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
}

void LocalServerProcess::forwardOutput() {
    pending_ += process_.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = pending_.indexOf('\n')) >= 0) {
        // Decoded only once the line is whole, as a read may end inside a multi-byte UTF-8
        // character.
        const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
        pending_.remove(0, end + 1);
        if (!line.isEmpty()) {
            said_ << line;
            print_(QStringLiteral("local server: ") + line);
        }
    }
}

tl::expected<void, QString> LocalServerProcess::start(const QString& program,
                                                      const nlohmann::ordered_json& configuration,
                                                      const QList<quint16>& ports, int limitMs) {
    const pid_t parent = getpid();
    process_.setChildProcessModifier([parent] {
        // Ends with this process however it ends; a parent already gone
        // before the signal was armed is caught by the check.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(1);
        }
    });
    process_.start(program, {QStringLiteral("-config"), QStringLiteral("stdin:")});
    if (!process_.waitForStarted(5000)) {
        return tl::unexpected(
            QStringLiteral("cannot run %1: %2").arg(program, process_.errorString()));
    }
    process_.write(QByteArray::fromStdString(configuration.dump()));
    // The end of input tells v2ray that the configuration is complete.
    process_.closeWriteChannel();

    // The limit counts from here; the wait for the launch above comes on top of it.
    const QDeadlineTimer deadline(limitMs);
    QList<quint16> waiting = ports;
    while (!waiting.isEmpty()) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), waiting.front());
        // A port that has answered is not probed again; the deadline is looked at only after a
        // failed probe.
        if (probe.waitForConnected(200)) {
            waiting.removeFirst();
            continue;
        }
        QCoreApplication::processEvents();
        if (process_.state() == QProcess::NotRunning) {
            forwardOutput();
            return tl::unexpected(QStringLiteral("v2ray ended: %1").arg(said_.join(u' ')));
        }
        if (deadline.hasExpired()) {
            stop();
            return tl::unexpected(
                QStringLiteral("v2ray did not listen on port %1 in time").arg(waiting.front()));
        }
        // Pauses between probes, but returns early when v2ray prints something.
        process_.waitForReadyRead(50);
    }
    return {};
}

}  // namespace velqor::accountservice
