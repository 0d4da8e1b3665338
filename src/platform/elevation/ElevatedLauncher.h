#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace velqor::platform {

// Runs a shell command with administrator rights, the way the operating system
// asks for them (an authentication prompt the user may decline).
class ElevatedLauncher {
  public:
    virtual ~ElevatedLauncher() = default;

    // Runs `command`, a POSIX shell command line, with administrator rights and
    // waits, without a time limit, for the runner to end (the prompt included).
    // `executable` is the program the command starts: a launcher that elevates
    // refuses one that anybody but the administrator could have changed. True
    // only when the runner ended with status 0; a refusal, a declined prompt or
    // a runner that could not be started gives false.
    virtual QCoro::Task<bool> launch(QString executable, QString command) = 0;
};

}  // namespace velqor::platform
