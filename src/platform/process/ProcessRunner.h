#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace velqor::platform {

// Runs one program directly (no shell) and awaits its end on the event loop.
class ProcessRunner {
  public:
    // Starts `program` with `arguments`, standard input and output detached and
    // standard error passed through, and waits for it to end: at most `limit`,
    // or without limit when none is given. Gives the exit code when the program
    // ended normally in time; nothing when it could not be started, crashed or
    // outlived the limit. A program that outlives the limit is not stopped: only
    // the waiting ends; it keeps running and is cleaned up once it ends.
    static QCoro::Task<std::optional<int>> run(
        QString program, QStringList arguments,
        std::optional<std::chrono::milliseconds> limit = std::nullopt);

    // How a program ended, with what it wrote to standard error.
    struct Outcome {
        std::optional<int> exitCode;  // as `run` gives it
        QString errorText;            // at most `maxErrorBytes`, as UTF-8
    };
    static constexpr qint64 maxErrorBytes = 4096;

    // As `run`, with standard error kept instead of passed through: its first
    // `maxErrorBytes` bytes (a program that writes more is not held up).
    static QCoro::Task<Outcome> runKeepingErrors(
        QString program, QStringList arguments,
        std::optional<std::chrono::milliseconds> limit = std::nullopt);
};

}  // namespace velqor::platform
