#pragma once

#include <sys/types.h>
#include <QLocalServer>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <set>

#include "HelperCommand.h"

class QLocalSocket;

namespace velqor::helper {

// `tunnel run`: stays up while the watched process lives, answers TCP
// connections on 127.0.0.1 at its liveness port (accepted and dropped at once) and serves the
// control sub-commands on its control socket. Only the user of the watched
// process and root may control it. It raises no real tunnel: it keeps the
// requested state and writes every command to the record file named by
// VELQOR_HELPER_RECORD, when set.
class HelperDaemon : public QObject {
    Q_OBJECT

  public:
    explicit HelperDaemon(HelperCommand run, QObject* parent = nullptr);

    // Binds the port and the control socket; false (with `error` set) when
    // either is taken or the watched process is not there.
    bool start(QString* error);

  private:
    void acceptLiveness();
    void acceptControl();
    void serve(QLocalSocket* socket);
    QString handle(const HelperCommand& command);
    void checkWatchedProcess();
    void record(const QString& line) const;

    HelperCommand run_;
    QTcpServer liveness_;
    QLocalServer control_;
    QTimer watch_;
    QString recordPath_;
    std::set<uid_t> allowedUsers_;
    bool tunnelUp_ = false;
};

}  // namespace velqor::helper
