/*
 * Builds an AppleScript that runs a shell command as administrator, hands it to the script runner
 * and turns the exit code into true or false.
 */
#include "platform/elevation/OsascriptLauncher.h"

#include "platform/elevation/ShellText.h"
#include "platform/process/ProcessRunner.h"

namespace velqor::platform {

OsascriptLauncher::OsascriptLauncher(QString osascriptProgram)
    : program_(std::move(osascriptProgram)) {}

QString OsascriptLauncher::script(const QString& command) {
    // The command `echo "hi"` becomes `do shell script "echo \"hi\"" with administrator
    // privileges`; unescaped, its first quote would end the literal.
    return QStringLiteral("do shell script \"") + ShellText::appleScriptEscape(command) +
           QStringLiteral("\" with administrator privileges");
}

QStringList OsascriptLauncher::arguments(const QString& command) {
    return {QStringLiteral("-e"), script(command)};
}

QCoro::Task<bool> OsascriptLauncher::launch(QString executable, QString command) {
    const auto program = program_;
    const auto exitCode = co_await ProcessRunner::run(program, arguments(command));
    co_return exitCode == 0;
}

}  // namespace velqor::platform
