/*
 * Runs the helper's service on Qt's event loop: a TCP port that shows it is alive, and a control
 * socket that takes commands. A request passes from acceptControl to `serve`, which checks the
 * sender and parses the line, and on to `handle`, which drives the tunnel and words the reply. The
 * service ends by an exit command, by the end of the watched process or by a signal. The
 * `finished_` flag keeps these endings from tearing the tunnel down twice.
 */
#include "HelperDaemon.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QTcpSocket>

#include "HelperControl.h"

namespace velqor::helper {

namespace {

// Bounds how much a client can have buffered without completing a line.
constexpr qint64 kMaxRequestBytes = 256;

}  // namespace

HelperDaemon::HelperDaemon(HelperCommand run, QObject* parent)
    : QObject(parent),
      run_(std::move(run)),
      watched_(run_.watchPid),
      tunnel_(run_.watchPid),
      recordPath_(qEnvironmentVariable("VELQOR_HELPER_RECORD")) {
    // Commands are taken from root, from the user the helper runs as and from the owner of the
    // watched process. The last matters when the helper runs as root for an ordinary user's app.
    allowedUsers_.insert(0);
    allowedUsers_.insert(::getuid());
    struct stat owner {};
    const QByteArray procPath = "/proc/" + QByteArray::number(run_.watchPid);
    // The owner of /proc/<pid> is normally the process's effective user. If the process is gone,
    // the set keeps its first two entries.
    if (::stat(procPath.constData(), &owner) == 0) {
        allowedUsers_.insert(owner.st_uid);
    }
}

bool HelperDaemon::start(QString* error) {
    if (!watched_.running()) {
        *error = QStringLiteral("watched process %1 is not running").arg(run_.watchPid);
        return false;
    }
    const quint16 port = HelperControl::livenessPort();
    // Taking the port comes first, so a second helper on the same port stops here before it
    // touches the control socket or any tunnel state.
    if (!liveness_.listen(QHostAddress(QHostAddress::LocalHost), port)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2")
                     .arg(port)
                     .arg(liveness_.errorString());
        return false;
    }
    control_.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!control_.listen(HelperControl::socketName())) {
        *error = QStringLiteral("cannot open the control socket: %1").arg(control_.errorString());
        // Without this the port would go on answering for a helper that cannot take commands.
        liveness_.close();
        return false;
    }
    connect(&liveness_, &QTcpServer::newConnection, this, &HelperDaemon::acceptLiveness);
    connect(&control_, &QLocalServer::newConnection, this, &HelperDaemon::acceptControl);
    connect(&watched_, &WatchedProcess::ended, this,
            [this] { finish(QStringLiteral("watched process %1 is gone").arg(run_.watchPid)); });
    connect(&quitSignals_, &QuitSignals::received, this,
            [this] { finish(QStringLiteral("told to end by a signal")); });
    // Out of the launching terminal's session: its hang-ups and interrupts
    // are not ours.
    ::setsid();
    record(run_.describe());
    // Leftovers are cleared before start returns and thus before the event loop can serve a
    // request. A failure is only recorded and does not stop the start.
    if (const QString stale = tunnel_.removeStale(); !stale.isEmpty()) {
        record(QStringLiteral("stale table: ") + stale);
    }
    watched_.start();
    return true;
}

void HelperDaemon::acceptLiveness() {
    while (auto* socket = liveness_.nextPendingConnection()) {
        // A completed connect is all a probe needs, so nothing is read or sent.
        socket->abort();
        socket->deleteLater();
    }
}

void HelperDaemon::acceptControl() {
    while (auto* socket = control_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
        // A line that arrived before readyRead was connected raises no new signal, so it is served
        // here.
        if (socket->canReadLine()) {
            serve(socket);
        }
    }
}

void HelperDaemon::serve(QLocalSocket* socket) {
    // An incomplete line stays in the socket's buffer until readyRead calls this again. Past the
    // limit the connection is dropped without a reply.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequestBytes) {
            socket->abort();
        }
        return;
    }
    const QString line = QString::fromUtf8(socket->readLine(kMaxRequestBytes)).trimmed();
    const auto peer = HelperControl::peerUid(socket->socketDescriptor());
    QString reply;
    bool exitAfterReply = false;
    // The sender is checked before the line is parsed, so a refused user learns nothing about
    // whether the request was valid.
    if (!peer || allowedUsers_.count(*peer) == 0) {
        record(QStringLiteral("refused uid %1: %2")
                   .arg(peer ? QString::number(*peer) : QStringLiteral("unknown"), line));
        reply = QStringLiteral("refused");
    } else if (const auto command = HelperCommand::fromRequestLine(line)) {
        reply = handle(*command);
        exitAfterReply = command->kind == HelperCommand::Kind::exit;
    } else {
        record(QStringLiteral("bad request: ") + line);
        reply = QStringLiteral("failed bad request");
    }
    socket->write(reply.toUtf8() + '\n');
    socket->flush();
    if (exitAfterReply) {
        // Once the event loop ends nothing would send the rest of the reply, so it gets up to one
        // second here.
        socket->waitForBytesWritten(1000);
        QCoreApplication::quit();
        return;
    }
    // Each connection carries one request; closing it also triggers the socket's deletion.
    socket->disconnectFromServer();
}

QString HelperDaemon::handle(const HelperCommand& command) {
    // Stays empty on success; any text becomes the "failed" reply and a line in the record.
    QString failure;
    switch (command.kind) {
        case HelperCommand::Kind::activate:
            failure = tunnel_.activate(command.port, command.strictRoute);
            break;
        case HelperCommand::Kind::deactivate:
            failure = tunnel_.deactivate();
            break;
        case HelperCommand::Kind::exit:
            // The rules and the port go before the caller hears back, so a
            // probe right after a successful exit finds no helper.
            finished_ = true;
            // With `finished_` already set, a signal or the app's end arriving after this makes
            // `finish` return at once.
            tunnel_.shutdown();
            liveness_.close();
            break;
        // A request line never parses to `run`, so this case only completes the switch.
        case HelperCommand::Kind::run:
            return QStringLiteral("failed bad request");
    }
    if (!failure.isEmpty()) {
        record(command.describe() + QStringLiteral(": failed: ") + failure);
        return QStringLiteral("failed ") + failure;
    }
    record(command.describe() + QStringLiteral(": ok"));
    return QStringLiteral("ok");
}

// Serves the endings that have no caller to answer. The first reason wins and is the only one
// recorded.
void HelperDaemon::finish(const QString& why) {
    if (finished_) {
        return;
    }
    finished_ = true;
    record(why);
    tunnel_.shutdown();
    liveness_.close();
    control_.close();
    QCoreApplication::quit();
}

void HelperDaemon::record(const QString& line) const {
    // Without the environment variable the path is empty and recording is off.
    if (recordPath_.isEmpty()) {
        return;
    }
    QFile file(recordPath_);
    // Opened for each line, so every entry is handed to the system when the file closes. A file
    // that cannot be opened is passed over, because recording must not stop the helper.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        file.write(line.toUtf8() + '\n');
    }
}

}  // namespace velqor::helper
