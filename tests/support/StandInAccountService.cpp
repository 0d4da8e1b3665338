/*
 * Runs the service as a child process and learns its port and sign-in codes by reading its
 * console. Output arrives in chunks in pending_, and collect() moves finished lines to lines_,
 * which start() and takeCode() search while the event loop runs. Positions in lines_ are
 * remembered across calls and restarts, so lines may only be appended, never removed.
 */
#include "support/StandInAccountService.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSaveFile>

#include "support/EventLoop.h"

namespace velqor::testing {

StandInAccountService::StandInAccountService(QString dataDirectory, QString hooksFile)
    : dataDirectory_(std::move(dataDirectory)), hooksFile_(std::move(hooksFile)) {
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { collect(); });
    QObject::connect(&process_, &QProcess::readyReadStandardError,
                     [this] { errors_ += QString::fromUtf8(process_.readAllStandardError()); });
}

StandInAccountService::~StandInAccountService() {
    // The members declared after process_ are destroyed before it, so the child has to end here,
    // while the buffers its output slots append to still exist.
    stop();
}

QString StandInAccountService::executable() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/velqor-account-service");
}

bool StandInAccountService::start(int timeoutMs) {
    stop();
    port_ = 0;
    // Lines from here on belong to the new run. Searching from 0 would find an earlier run's
    // listening line and its old port.
    const qsizetype before = lines_.size();
    QStringList arguments = {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                             QStringLiteral("--data"), dataDirectory_};
    if (!hooksFile_.isEmpty()) {
        arguments << QStringLiteral("--hooks") << hooksFile_;
    }
    process_.start(executable(), arguments);
    static const QRegularExpression listening(
        QStringLiteral("^velqor-account-service listening on http://127\\.0\\.0\\.1:(\\d+)$"));
    processEventsUntil(
        [&] {
            collect();
            for (qsizetype i = before; i < lines_.size(); ++i) {
                if (const auto match = listening.match(lines_[i]); match.hasMatch()) {
                    port_ = match.captured(1).toUShort();
                    return true;
                }
            }
            // Ends the wait early when the process could not be started or has already exited.
            return !isRunning();
        },
        timeoutMs);
    // A service that printed its port and then ended counts as not started. After a timeout the
    // process may still run; the next start() or stop() ends it.
    return port_ != 0 && isRunning();
}

void StandInAccountService::stop() {
    if (!isRunning()) {
        return;
    }
    process_.terminate();
    // A child that ignores the polite request for five seconds is killed, so this can block for up
    // to ten.
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
    collect();
    errors_ += QString::fromUtf8(process_.readAllStandardError());
}

QUrl StandInAccountService::baseAddress() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_));
}

std::optional<QString> StandInAccountService::takeCode(const QString& email, int timeoutMs) {
    const QString prefix = QStringLiteral("sign-in code for %1: ").arg(email);
    std::optional<QString> code;
    processEventsUntil(
        [&] {
            collect();
            for (qsizetype i = taken_; i < lines_.size(); ++i) {
                if (lines_[i].startsWith(prefix)) {
                    // The search resumes after the match: a hit at index 4 sets taken_ to 5. Lines
                    // passed over on the way are not looked at again, so codes for several people
                    // are to be taken in the order they were printed.
                    taken_ = i + 1;
                    code = lines_[i].mid(prefix.size());
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return code;
}

QStringList StandInAccountService::outputLines() {
    collect();
    return lines_;
}

QString StandInAccountService::errorOutput() {
    errors_ += QString::fromUtf8(process_.readAllStandardError());
    return errors_;
}

bool StandInAccountService::writeHooks(const QByteArray& json) const {
    // QSaveFile writes to a temporary file and renames it on commit, so the service reads either
    // the old hooks or the new ones, never half. A short write skips the commit and leaves the old
    // file.
    QSaveFile file(hooksFile_);
    return file.open(QIODevice::WriteOnly) && file.write(json) == json.size() && file.commit();
}

void StandInAccountService::collect() {
    pending_ += process_.readAllStandardOutput();
    qsizetype end;
    // Cutting at newline bytes before decoding keeps a UTF-8 character split between two reads
    // whole. "ab\ncd" appends "ab" and leaves "cd" pending until its newline comes.
    while ((end = pending_.indexOf('\n')) >= 0) {
        lines_.append(QString::fromUtf8(pending_.left(end)));
        pending_.remove(0, end + 1);
    }
}

}  // namespace velqor::testing
