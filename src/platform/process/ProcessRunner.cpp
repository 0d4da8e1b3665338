#include "platform/process/ProcessRunner.h"

#include <QProcess>
#include <QTimer>
#include <coroutine>
#include <memory>

namespace velqor::platform {

// In a namespace of its own, not the anonymous one: run() keeps the awaiter
// in its frame, where a type without linkage makes g++ warn
// (-Wsubobject-linkage).
namespace processrunner {

// Awaits the moment a started process is no longer running (it finished or
// failed to start) or the limit passes, whichever comes first. The coroutine
// is resumed on a later turn of the event loop, never inside one of the
// process's own signals. Copies share one wait.
class ProcessEnd {
  public:
    ProcessEnd(QProcess* process, std::optional<std::chrono::milliseconds> limit)
        : process_(process), limit_(limit), wait_(std::make_shared<Wait>()) {}

    bool await_ready() const { return process_->state() == QProcess::NotRunning; }

    void await_suspend(std::coroutine_handle<> handle) {
        wait_->handle = handle;
        const std::weak_ptr<Wait> wait = wait_;
        wait_->finished = QObject::connect(process_, &QProcess::finished, [wait] { settle(wait); });
        wait_->failed = QObject::connect(process_, &QProcess::errorOccurred,
                                         [wait](QProcess::ProcessError error) {
                                             if (error == QProcess::FailedToStart) {
                                                 settle(wait);
                                             }
                                         });
        if (limit_) {
            wait_->timer.setSingleShot(true);
            QObject::connect(&wait_->timer, &QTimer::timeout, [wait] { settle(wait); });
            wait_->timer.start(*limit_);
        }
    }

    // True when the process is no longer running.
    bool await_resume() const { return process_->state() == QProcess::NotRunning; }

  private:
    struct Wait {
        std::coroutine_handle<> handle;
        QMetaObject::Connection finished;
        QMetaObject::Connection failed;
        QTimer timer;
        bool settled = false;
    };

    static void settle(const std::weak_ptr<Wait>& weak) {
        const auto wait = weak.lock();
        if (!wait || wait->settled) {
            return;
        }
        wait->settled = true;
        QObject::disconnect(wait->finished);
        QObject::disconnect(wait->failed);
        wait->timer.stop();
        QTimer::singleShot(0, [handle = wait->handle] { handle.resume(); });
    }

    QProcess* process_;
    std::optional<std::chrono::milliseconds> limit_;
    std::shared_ptr<Wait> wait_;
};

}  // namespace processrunner

namespace {

// Lets a process that is still running delete itself once it ends.
void releaseRunning(std::unique_ptr<QProcess> process) {
    auto* running = process.release();
    QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
    QObject::connect(running, &QProcess::errorOccurred, running,
                     [running](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             running->deleteLater();
                         }
                     });
}

}  // namespace

QCoro::Task<std::optional<int>> ProcessRunner::run(QString program, QStringList arguments,
                                                   std::optional<std::chrono::milliseconds> limit) {
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start();

    const bool ended = co_await processrunner::ProcessEnd(process.get(), limit);
    if (!ended) {
        releaseRunning(std::move(process));
        co_return std::nullopt;
    }
    if (process->error() == QProcess::FailedToStart ||
        process->exitStatus() != QProcess::NormalExit) {
        co_return std::nullopt;
    }
    co_return process->exitCode();
}

QCoro::Task<ProcessRunner::Outcome> ProcessRunner::runKeepingErrors(
    QString program, QStringList arguments, std::optional<std::chrono::milliseconds> limit) {
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setReadChannel(QProcess::StandardError);
    // Read as it comes, so that a talkative program never fills the pipe;
    // what is past the limit is dropped.
    auto kept = std::make_shared<QByteArray>();
    QProcess* raw = process.get();
    QObject::connect(raw, &QProcess::readyReadStandardError, raw, [raw, kept] {
        const QByteArray more = raw->readAllStandardError();
        kept->append(more.left(maxErrorBytes - kept->size()));
    });
    process->start();

    const bool ended = co_await processrunner::ProcessEnd(process.get(), limit);
    Outcome outcome;
    if (!ended) {
        releaseRunning(std::move(process));
        outcome.errorText = QString::fromUtf8(*kept);
        co_return outcome;
    }
    kept->append(process->readAllStandardError().left(maxErrorBytes - kept->size()));
    outcome.errorText = QString::fromUtf8(*kept);
    if (process->error() != QProcess::FailedToStart &&
        process->exitStatus() == QProcess::NormalExit) {
        outcome.exitCode = process->exitCode();
    }
    co_return outcome;
}

}  // namespace velqor::platform
