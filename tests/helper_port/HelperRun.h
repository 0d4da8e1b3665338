#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include "features/connection/data/MacosTunHelperService.h"
#include "platform/network/LoopbackPorts.h"
#include "support/EventLoop.h"
#include "support/RunTask.h"

namespace velqor::testing {

// The stand-in helper beside the test executable.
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

// Whether a helper answers on this run's liveness port.
inline bool helperAnswers() {
    return runTask(MacosTunHelperService::isPortOpen(LoopbackPorts::helper()));
}

// A helper left by an earlier test leaves within moments of that test's end.
inline bool noHelperAnswers() {
    return processEventsUntil([] { return !helperAnswers(); }, 3000);
}

}  // namespace velqor::testing
