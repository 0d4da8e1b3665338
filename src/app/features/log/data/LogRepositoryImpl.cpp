/*
 * Empties the two log files, and turns the core's log stream and clear results into the
 * repository's own types. Failures are handed back as LogFailure values: init and clearLogs also
 * catch exceptions and convert them, while watchLogs reports stream errors as events. The small
 * helpers at the top build those failures, so that each path wraps its error the same way.
 */
#include "features/log/data/LogRepositoryImpl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>

#include "features/log/data/LogParser.h"

namespace velqor {

namespace {
LogFailure logRepositoryFailure(AnyError error, const QString& stackTrace = {}) {
    return LogUnexpectedFailure{UnexpectedFailure::caught(std::move(error), stackTrace)};
}

// For failures known only by a text: the other AnyError fields keep their defaults.
LogFailure logRepositoryFailure(QString text) {
    AnyError error;
    error.text = std::move(text);
    return logRepositoryFailure(std::move(error));
}

LogFailure fromCurrentException() {
    try {
        // Rethrows the exception being handled in order to learn its type. Call this only inside a
        // catch block; with no active exception a bare throw ends the process.
        throw;
    } catch (const std::exception& e) {
        return logRepositoryFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        return logRepositoryFailure(QStringLiteral("unknown error"));
    }
}

tl::expected<void, LogFailure> makeDirectory(const QString& path) {
    // mkpath also creates missing parent directories.
    if (QDir(path).exists() || QDir().mkpath(path)) {
        return {};
    }
    return tl::unexpected(
        logRepositoryFailure(QStringLiteral("cannot create directory [%1]").arg(path)));
}

// Empties the file in place, or creates it. In place matters for app.log: the
// file logger keeps it open and must go on writing to the same file.
tl::expected<void, LogFailure> emptyOrCreate(const QString& path) {
    if (auto parent = makeDirectory(QFileInfo(path).absolutePath()); !parent) {
        return parent;
    }
    QFile file(path);
    // Opening with Truncate cuts an existing file to zero bytes, and WriteOnly creates a missing
    // one, so nothing has to be written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return tl::unexpected(logRepositoryFailure(
            QStringLiteral("cannot empty [%1]: %2").arg(path, file.errorString())));
    }
    // Logs name servers, profiles and addresses: for the owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return {};
}
}  // namespace

LogRepositoryImpl::LogRepositoryImpl(std::shared_ptr<CoreLogSource> core,
                                     LogPathResolver pathResolver)
    : core_(std::move(core)), pathResolver_(std::move(pathResolver)) {}

QCoro::Task<tl::expected<void, LogFailure>> LogRepositoryImpl::init() {
    try {
        if (auto made = makeDirectory(pathResolver_.workingDir()); !made) {
            co_return made;
        }
        // The first failure ends the loop: if box.log cannot be emptied, app.log keeps its
        // content.
        for (const auto& path : {pathResolver_.coreFile(), pathResolver_.appFile()}) {
            if (auto emptied = emptyOrCreate(path); !emptied) {
                co_return emptied;
            }
        }
        co_return tl::expected<void, LogFailure>{};
    } catch (...) {
        co_return tl::unexpected(fromCurrentException());
    }
}

LogSubscription LogRepositoryImpl::watchLogs(Listener listener) {
    // Taken out of the listener because two callbacks below need their own copy. It must be set,
    // as both call it without a check.
    auto onEvent = std::move(listener.onEvent);
    return core_->watchLogs(CoreLogSource::Listener{
        .onLogs =
            [onEvent](const std::vector<CoreLogMessage>& records) {
                // The core sends its whole current log each time, so the list is built anew and
                // replaces the earlier one. An empty log gives an empty list, not a failure.
                std::vector<LogEntity> logs;
                logs.reserve(records.size());
                for (const auto& record : records) {
                    logs.push_back(LogParser::parseLogProto(record));
                }
                onEvent(std::move(logs));
            },
        .onError =
            [onEvent](const AnyError& error, const QString& stackTrace) {
                logger().warning(QStringLiteral("error watching logs"), error, stackTrace);
                // Sent through the same callback as the logs, so a listener sees failures in order
                // with them; onDone is not involved.
                onEvent(tl::unexpected(logRepositoryFailure(error, stackTrace)));
            },
        .onDone = std::move(listener.onDone),
    });
}

QCoro::Task<tl::expected<void, LogFailure>> LogRepositoryImpl::clearLogs() {
    const auto core = core_;  // keeps the source alive across the wait
    try {
        const auto cleared = co_await core->clearLogs();
        if (!cleared) {
            // Only the text of the core's error is carried over into the failure.
            co_return tl::unexpected(logRepositoryFailure(cleared.error().text));
        }
        co_return tl::expected<void, LogFailure>{};
    } catch (...) {
        co_return tl::unexpected(fromCurrentException());
    }
}

}  // namespace velqor
