#pragma once

#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "features/connection/data/MacosTunHelperService.h"
#include "platform/network/LoopbackPorts.h"
#include "support/EventLoop.h"
#include "support/PrivateNetwork.h"
#include "support/RunTask.h"

namespace velqor::testing {

// The helper beside the test executable.
inline QString helperExecutable() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/velqor-helper");
}

struct HelperRun {
    int exitCode = -1;
    QString errorOutput;
};

// Runs a short-lived helper command (through `prefix`, e.g. setpriv, when
// given) and waits for it.
inline HelperRun runHelper(const QStringList& arguments, const QStringList& prefix = {}) {
    QProcess process;
    if (prefix.isEmpty()) {
        process.start(helperExecutable(), arguments);
    } else {
        process.start(prefix.first(), prefix.mid(1) + QStringList{helperExecutable()} + arguments);
    }
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// A `tunnel run` daemon of the helper, started directly (through `prefix`,
// e.g. setpriv, when given) and killed at the end unless it ended by itself.
class HelperDaemonRun {
  public:
    HelperDaemonRun(qint64 watchPid, const QString& record, const QStringList& prefix = {});
    ~HelperDaemonRun();
    // Waits until the helper answers on its port; false when it ended first.
    bool up();

    QProcess process;
};

// Whether a helper answers on this run's liveness port.
inline bool helperAnswers() {
    return runTask(MacosTunHelperService::isPortOpen(LoopbackPorts::helper()));
}

// A helper left by an earlier test leaves within moments of that test's end.
inline bool noHelperAnswers() {
    return processEventsUntil([] { return !helperAnswers(); }, 3000);
}

inline HelperDaemonRun::HelperDaemonRun(qint64 watchPid, const QString& record,
                                        const QStringList& prefix) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("VELQOR_HELPER_RECORD", record);
    process.setProcessEnvironment(env);
    const QStringList arguments = {"-D",  "/var/lib/velqor", "tunnel",
                                   "run", "--watch-pid",     QString::number(watchPid)};
    if (prefix.isEmpty()) {
        process.start(helperExecutable(), arguments);
    } else {
        process.start(prefix.first(), prefix.mid(1) + QStringList{helperExecutable()} + arguments);
    }
}

inline HelperDaemonRun::~HelperDaemonRun() {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    processEventsUntil([] { return !helperAnswers(); }, 2000);
}

inline bool HelperDaemonRun::up() {
    return processEventsUntil(
               [this] { return process.state() == QProcess::NotRunning || helperAnswers(); }) &&
           process.state() == QProcess::Running;
}

}  // namespace velqor::testing
