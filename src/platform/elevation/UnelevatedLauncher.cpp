/*
 * Passes a command to `/bin/sh` without elevation and reports whether it ended with status 0.
 */
#include "platform/elevation/UnelevatedLauncher.h"

#include "platform/process/ProcessRunner.h"

namespace velqor::platform {

QStringList UnelevatedLauncher::arguments(const QString& command) {
    // The whole command is one argument, so this shell alone splits and unquotes it.
    return {QStringLiteral("-c"), command};
}

QCoro::Task<bool> UnelevatedLauncher::launch(QString executable, QString command) {
    const auto exitCode =
        co_await ProcessRunner::run(QStringLiteral("/bin/sh"), arguments(command));
    co_return exitCode == 0;
}

}  // namespace velqor::platform
