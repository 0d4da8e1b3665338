/*
 * Starts the worker thread for database jobs, reports how opening the file went, and shuts the
 * worker down in order. Jobs reach the connection as calls queued to worker_, and their results
 * return as calls queued to this object.
 */
#include "core/db/Db.h"

#include <QCoreApplication>
#include <QDir>

#include "core/logger/Logger.h"

namespace velqor {

Db::Db(QString filePath, QString tempDirectory, QObject* parent)
    : QObject(parent),
      filePath_(std::move(filePath)),
      connection_(std::make_unique<DbConnection>(
          filePath_, tempDirectory.isEmpty() ? QDir::tempPath() : std::move(tempDirectory))),
      worker_(std::make_unique<QObject>()) {
    thread_.setObjectName(QStringLiteral("db"));
    worker_->moveToThread(&thread_);
    thread_.start();
}

void Db::reportOpening(const DbOpenReport& report) {
    const Logger& log = Logger::named(QStringLiteral("Db"));
    if (!report.keptFile.isEmpty()) {
        log.error(QStringLiteral("the database [%1] could not be read (%2); kept it as [%3] and "
                                 "started a new database")
                      .arg(filePath_, report.damage, report.keptFile));
    }
    if (report.failure) {
        const QString reason = report.failure->toString();
        // Each job tries the opening again, so a reason that repeats is logged once.
        if (reason != lastOpenFailure_) {
            lastOpenFailure_ = reason;
            log.error(QStringLiteral("cannot open the database [%1]: %2").arg(filePath_, reason));
        }
    } else {
        lastOpenFailure_.clear();
    }
    if (!report.keptFile.isEmpty()) {
        emit damagedFileKept(report.keptFile);
    }
}

Db::~Db() {
    // From here on post() refuses jobs, so a callback run below cannot queue work to a worker that
    // is going away.
    closing_ = true;
    // Queued behind every job already sent.
    QMetaObject::invokeMethod(
        worker_.get(),
        [this] {
            connection_->close();
            thread_.quit();
        },
        Qt::QueuedConnection);
    thread_.wait();
    // Deleted after wait(), since an object must not be destroyed while its thread still handles
    // its events.
    worker_.reset();
    // Hand the results of the last jobs to their callers.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

}  // namespace velqor
