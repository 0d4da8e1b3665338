#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include "core/db/DbError.h"

namespace velqor {

class Db;

// The signal side of a watched query (DbWatch<T> holds the values). The
// query runs once at creation and again after every committed write to one
// of its tables; writes that arrive while it runs lead to one more run after
// it, so no change is missed and none is queued twice.
class DbWatchBase : public QObject {
    Q_OBJECT
  public:
    ~DbWatchBase() override;

    const QStringList& tables() const { return tables_; }

  signals:
    // A new result is available (DbWatch<T>::value()).
    void updated();
    // A run failed (DbWatch<T>::error()); the watch goes on with the next change.
    void failed(const velqor::DbError& error);

  protected:
    DbWatchBase(Db* db, QStringList tables);

    Db* db() const { return db_.data(); }
    // Starts the first run; called by the subclass once it is complete.
    void start();
    // Called by the subclass with each result delivered.
    void runFinished();
    // Sends one run of the query to the database; false when it is closing.
    virtual bool runQuery() = 0;

  private:
    void onTablesChanged(const QSet<QString>& tables);
    void runNow();

    QPointer<Db> db_;
    QStringList tables_;
    bool running_ = false;
    bool dirty_ = false;
};

}  // namespace velqor
