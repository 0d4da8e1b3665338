#pragma once

#include <sys/types.h>
#include <QLocalServer>
#include <QObject>
#include <QTcpServer>

#include <set>

#include "HelperCommand.h"
#include "QuitSignals.h"
#include "TunnelController.h"
#include "WatchedProcess.h"

class QLocalSocket;

namespace velqor::helper {

// `tunnel run`: stays up while the watched process (the app) lives, answers
// TCP connections on 127.0.0.1 at its liveness port (accepted and dropped at
// once) and serves the control sub-commands on its control socket, one at a
// time. Only root and the user of the watched process may control it.
// It raises and lowers the tunnel through TunnelController; the rules go when
// the tunnel is lowered, on `tunnel exit`, on SIGTERM, SIGINT or SIGHUP, as
// soon as the watched process ends, and with the helper itself, however it
// ends. When VELQOR_HELPER_RECORD names a file, every command and its outcome
// is appended to it.
class HelperDaemon : public QObject {
    Q_OBJECT

  public:
    explicit HelperDaemon(HelperCommand run, QObject* parent = nullptr);

    // Binds the port and the control socket and removes a stale table; false
    // (with `error` set) when the port or socket is taken or the watched
    // process is not there.
    bool start(QString* error);

    // The users whose commands are carried out: root, the helper's own user
    // and the owner of the watched process.
    const std::set<uid_t>& allowedUsers() const { return allowedUsers_; }

  private:
    void acceptLiveness();
    void acceptControl();
    void serve(QLocalSocket* socket);
    QString handle(const HelperCommand& command);
    void finish(const QString& why);
    void record(const QString& line) const;

    HelperCommand run_;
    QTcpServer liveness_;
    QLocalServer control_;
    WatchedProcess watched_;
    QuitSignals quitSignals_;
    TunnelController tunnel_;
    QString recordPath_;
    std::set<uid_t> allowedUsers_;
    bool finished_ = false;
};

}  // namespace velqor::helper
