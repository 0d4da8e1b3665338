#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <exception>
#include <functional>
#include <memory>
#include <tl/expected.hpp>
#include <type_traits>

#include "core/db/DbCall.h"
#include "core/db/DbConnection.h"
#include "core/db/DbError.h"
#include "core/db/tables/AppProxyEntriesTable.h"
#include "core/db/tables/ProfileEntriesTable.h"

namespace velqor {

template <typename T>
class DbWatch;

// The result type of a database job F: tl::expected<T, DbError>.
template <typename F>
using DbJobResult = std::invoke_result_t<F&, DbConnection&>;

// The application's SQLite database ("db.sqlite"), schema version 5, with the
// tables profile_entries and app_proxy_entries.
//
// One connection, owned by one worker thread. The file is opened (created,
// or upgraded from an older version) by the first job; an opening failure is
// that job's error, and the next job tries again. Jobs are plain functions
// `tl::expected<T, DbError>(DbConnection&)` that run one at a time on the
// worker, in the order they were sent; they must not touch objects of other
// threads. Their results come back to this object's thread (the UI thread).
//
// After a job's writes are committed, tablesChanged() names the tables they
// wrote, before the job's own result is delivered; watches re-run on it, so
// a write through any data-access object re-runs the watches of every other
// one on the same table.
class Db : public QObject {
    Q_OBJECT
  public:
    // `filePath` is the database file ("<working directory>/db.sqlite");
    // `tempDirectory` is where SQLite keeps its temporary files (set once per
    // process, before the first connection opens), QDir::tempPath() when empty.
    explicit Db(QString filePath, QString tempDirectory = QString(), QObject* parent = nullptr);
    // Waits for the jobs already sent, then closes the file. Results that
    // arrive during closing are still delivered; later calls fail as closed.
    ~Db() override;

    const QString& filePath() const { return filePath_; }
    const ProfileEntriesTable& profileEntries() const { return profileEntries_; }
    const AppProxyEntriesTable& appProxyEntries() const { return appProxyEntries_; }

    // Runs the job on the worker and answers its result.
    template <typename F>
    QCoro::Task<DbJobResult<F>> run(F job) {
        return runJobOf<DbJobResult<F>>(erasedJob<DbJobResult<F>>(std::move(job)));
    }

    // Runs the job in one transaction: committed when it succeeds, rolled back
    // when it fails or throws.
    template <typename F>
    QCoro::Task<DbJobResult<F>> transaction(F job) {
        return run([job = std::move(job)](DbConnection& c) mutable {
            return c.transaction([&] { return job(c); });
        });
    }

    // A watched query: runs `query` now and again after every committed
    // write to any of `tables`, delivering each result on this thread.
    template <typename F>
    std::unique_ptr<DbWatch<typename DbJobResult<F>::value_type>> watch(QStringList tables,
                                                                        F query);

    // The callback form under run() and watch(): runs `job` on the worker and
    // calls `done(result)` on this object's thread. Answers false, and never
    // calls `done`, when the database is closing.
    template <typename F, typename Done>
    bool post(F job, Done done) {
        if (closing_) {
            return false;
        }
        QMetaObject::invokeMethod(
            worker_.get(),
            [this, job = std::move(job), done = std::move(done)]() mutable {
                auto result = runJob(*connection_, job);
                auto changed = connection_->takeCommittedWrites();
                auto report = connection_->takeOpenReport();
                QMetaObject::invokeMethod(
                    this,
                    [this, changed = std::move(changed), result = std::move(result),
                     report = std::move(report), done = std::move(done)]() mutable {
                        if (report) {
                            reportOpening(*report);
                        }
                        if (!changed.isEmpty()) {
                            emit tablesChanged(changed);
                        }
                        done(std::move(result));
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        return true;
    }

  signals:
    // Tables written by a committed job, delivered on this object's thread.
    void tablesChanged(const QSet<QString>& tables);
    // The file could not be read as a database; it was moved to `keptFile`
    // and a new, empty database started in its place. Emitted once, before
    // the result of the job that opened the database.
    void damagedFileKept(const QString& keptFile);

  private:
    // A job with its own type erased. The coroutine that awaits a job keeps
    // it in its frame, where a lambda's own type makes g++ warn
    // (-Wsubobject-linkage); a job that cannot be copied is shared.
    template <typename R>
    using ErasedJob = std::function<R(DbConnection&)>;

    template <typename R, typename F>
    static ErasedJob<R> erasedJob(F job) {
        if constexpr (std::is_copy_constructible_v<F>) {
            return ErasedJob<R>(std::move(job));
        } else {
            return [shared = std::make_shared<F>(std::move(job))](DbConnection& connection) {
                return (*shared)(connection);
            };
        }
    }

    template <typename R>
    QCoro::Task<R> runJobOf(ErasedJob<R> job) {
        co_return co_await DbCall<Db, ErasedJob<R>>(this, std::move(job));
    }

    // Logs what opening the file went through (one error line for a file
    // moved aside, one per distinct reason opening failed) and announces a
    // moved file.
    void reportOpening(const DbOpenReport& report);

    template <typename F>
    static DbJobResult<F> runJob(DbConnection& connection, F& job) {
        using R = DbJobResult<F>;
        if (auto opened = connection.ensureOpen(); !opened) {
            return R(tl::unexpect, opened.error());
        }
        R result = catchingDbErrors<R>([&] { return job(connection); });
        if (auto finished = connection.finishJob(); !finished && result) {
            return R(tl::unexpect, finished.error());
        }
        return result;
    }

    QString filePath_;
    ProfileEntriesTable profileEntries_;
    AppProxyEntriesTable appProxyEntries_;
    std::unique_ptr<DbConnection> connection_;  // used on the worker thread only
    QThread thread_;
    std::unique_ptr<QObject> worker_;  // lives on thread_; jobs are queued to it
    bool closing_ = false;
    QString lastOpenFailure_;  // the failure last logged, so that retries stay quiet
};

}  // namespace velqor

#include "core/db/DbWatch.h"

namespace velqor {

template <typename F>
std::unique_ptr<DbWatch<typename DbJobResult<F>::value_type>> Db::watch(QStringList tables,
                                                                        F query) {
    using T = typename DbJobResult<F>::value_type;
    return std::make_unique<DbWatch<T>>(this, std::move(tables),
                                        typename DbWatch<T>::Query(std::move(query)));
}

}  // namespace velqor
