#pragma once

#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <tl/expected.hpp>
#include <type_traits>
#include <vector>

#include "core/db/DbChangeLog.h"
#include "core/db/DbError.h"
#include "core/db/DbInsertable.h"
#include "core/db/DbOpenReport.h"
#include "core/db/DbRawRow.h"
#include "core/db/DbRow.h"
#include "core/db/DbUpsert.h"
#include "core/db/SqlValue.h"
#include "core/db/TableSchema.h"

struct sqlite3;

namespace velqor {

class SqliteStatement;

// The one SQLite connection of a Db. It lives on the database worker thread
// and is only ever touched there, by the jobs that Db runs; nothing in here is
// safe to call from another thread.
//
// Every statement is one SQL text with "?" placeholders and its values bound
// separately. The connection notes which tables each successful statement
// writes (through SQLite's authorizer, so this also covers statements that
// delete every row) and reports them once they are committed.
class DbConnection {
  public:
    DbConnection(QString filePath, QString tempDirectory);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    const QString& filePath() const { return filePath_; }
    bool isOpen() const { return db_ != nullptr; }

    // Opens the file (creating it when missing) and brings it to the current
    // schema version, unless already open. On failure the connection stays
    // closed, so the next call tries again.
    //
    // A file that SQLite cannot read as a database (not a database at all, or
    // corrupt) is never written to or deleted: it is moved aside as
    // "<file>.damaged-<time>" together with its journal, and a new file is
    // started in its place. A file that reads well but cannot be brought to
    // the current version (an unknown version, a failing upgrade step) stays
    // where it is, and opening fails.
    tl::expected<void, DbError> ensureOpen();
    // What the last attempt to open has to report (a file moved aside, a
    // failure); none when there was no attempt since the last call.
    std::optional<DbOpenReport> takeOpenReport();
    void close();

    // Runs one statement; answers the number of rows it changed.
    tl::expected<qint64, DbError> execute(const QString& sql, const SqlParams& params = {});
    // Runs one statement; answers its rows.
    tl::expected<std::vector<DbRow>, DbError> select(const QString& sql,
                                                     const SqlParams& params = {});
    // Runs one statement, handing each row in place to `each` (nothing is
    // converted unless `each` asks); a failure of `each` stops the statement
    // and is the answer.
    tl::expected<void, DbError> selectEach(
        const QString& sql, const SqlParams& params,
        const std::function<tl::expected<void, DbError>(const DbRawRow&)>& each);

    // INSERT INTO <table> (...) VALUES (...) [ON CONFLICT ... DO UPDATE SET ...];
    // answers the row id of the inserted row.
    tl::expected<qint64, DbError> insertValues(const TableSchema& table, const DbInsertable& values,
                                               const std::optional<DbUpsert>& upsert = {});
    // UPDATE <table> SET ... [WHERE <where>]; answers the number of changed
    // rows. An empty set of values changes nothing.
    tl::expected<qint64, DbError> updateValues(const QString& table, const DbInsertable& values,
                                               const QString& where = {},
                                               const SqlParams& whereParams = {});

    // Inserts a companion after its table's integrity check.
    template <typename Companion>
    tl::expected<qint64, DbError> insert(const Companion& companion,
                                         const std::optional<DbUpsert>& upsert = {}) {
        using Table = typename Companion::Table;
        if (auto checked = Table::validate(companion, true); !checked) {
            return tl::make_unexpected(checked.error());
        }
        return insertValues(Table::schema(), companion.toInsertable(), upsert);
    }

    // Writes a companion's present values to the rows matching `where`, after
    // the table's integrity check of those values.
    template <typename Companion>
    tl::expected<qint64, DbError> update(const Companion& companion, const QString& where = {},
                                         const SqlParams& whereParams = {}) {
        using Table = typename Companion::Table;
        if (auto checked = Table::validate(companion, false); !checked) {
            return tl::make_unexpected(checked.error());
        }
        return updateValues(Table::name(), companion.toInsertable(), where, whereParams);
    }

    // Runs `body` (returning tl::expected<T, DbError>) in one transaction:
    // committed when it succeeds, rolled back when it fails or throws. Nested
    // calls become savepoints.
    template <typename F>
    std::invoke_result_t<F&> transaction(F&& body) {
        using R = std::invoke_result_t<F&>;
        if (auto begun = beginTransaction(); !begun) {
            return R(tl::unexpect, begun.error());
        }
        R result = catchingDbErrors<R>([&] { return body(); });
        if (!result) {
            rollbackTransaction();
            return result;
        }
        if (auto committed = commitTransaction(); !committed) {
            rollbackTransaction();
            return R(tl::unexpect, committed.error());
        }
        return result;
    }

    bool inTransaction() const { return !savedWrites_.empty(); }
    // Whether no transaction is open, whoever began it (SQL of its own too).
    bool autocommit() const;

    // The rows this connection changed, for readers that keep what they read
    // (DbRowMemo). Rows changed by another connection are noted as a change
    // of everything, once noteOutsideChanges() has seen their commit.
    const DbChangeLog& changes() const { return changes_; }
    // Notes a commit by another connection since the last call (PRAGMA
    // data_version). Inside a transaction, what it notes holds until the end.
    tl::expected<void, DbError> noteOutsideChanges();

    // Whether the table has a column of that name (PRAGMA table_info).
    tl::expected<bool, DbError> columnExists(const QString& table, const QString& column);
    tl::expected<int, DbError> userVersion();
    tl::expected<void, DbError> setUserVersion(int version);

    // Called after each job: rolls back a transaction the job left open
    // (reported as an error) and answers nothing otherwise.
    tl::expected<void, DbError> finishJob();
    // The tables written by committed statements since the last call.
    QSet<QString> takeCommittedWrites();

  private:
    tl::expected<void, DbError> open();
    tl::expected<void, DbError> openHandle();
    // Reads every page once (SQLite's quick check); fails when the file is
    // no database or damaged.
    tl::expected<void, DbError> checkReadable();
    // Moves the closed file and its journal aside; answers the new name.
    tl::expected<QString, DbError> setAside();
    tl::expected<std::vector<DbRow>, DbError> run(const QString& sql, const SqlParams& params);
    tl::expected<void, DbError> runEach(
        const QString& sql, const SqlParams& params,
        const std::function<tl::expected<void, DbError>(const DbRawRow&)>& each);
    tl::expected<void, DbError> beginTransaction();
    tl::expected<void, DbError> commitTransaction();
    void rollbackTransaction();
    tl::expected<void, DbError> plain(const QString& sql);

    static int authorize(void* self, int action, const char* a, const char* b, const char* c,
                         const char* d);
    static void rowChanged(void* self, int action, const char* database, const char* table,
                           long long rowid);
    static void rolledBack(void* self);

    QString filePath_;
    QString tempDirectory_;
    sqlite3* db_ = nullptr;
    std::optional<DbOpenReport> openReport_;

    QSet<QString> statementWrites_;
    QSet<QString> transactionWrites_;
    std::vector<QSet<QString>> savedWrites_;  // one per open transaction level
    QSet<QString> committedWrites_;

    DbChangeLog changes_;
    std::optional<qint64> dataVersion_;  // the latest PRAGMA data_version read
};

}  // namespace velqor
