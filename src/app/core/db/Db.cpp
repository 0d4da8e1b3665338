#include "core/db/Db.h"

#include <QCoreApplication>
#include <QDir>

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

Db::~Db() {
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
    worker_.reset();
    // Hand the results of the last jobs to their callers.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

}  // namespace velqor
