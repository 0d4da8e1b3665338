/*
 * Holds one SQLite handle: opens and checks the file, runs statements, nests transactions and
 * tracks what was written. Statements go through runEach(), where the tables they write pass from
 * statementWrites_ to transactionWrites_ on success, and on to committedWrites_ once no
 * transaction is open. Apart from that, changes_ records which rows may differ, fed mainly by the
 * callbacks that openHandle() installs. A job is preceded by ensureOpen() and followed by
 * finishJob(); takeCommittedWrites() and takeOpenReport() then hand over what was gathered and
 * empty it.
 */
#include "core/db/DbConnection.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <mutex>

#include "core/db/SqlIdentifier.h"
#include "core/db/SqliteStatement.h"
#include "core/db/migration/DbMigration.h"

namespace velqor {

namespace {

// SQLite's temporary directory is process-wide; it is set once, before the
// first connection of the process opens.
void setTempDirectoryOnce(const QString& path) {
    static std::once_flag once;
    // The first call decides for the whole process: a later connection with another directory
    // changes nothing, and an empty first path uses up the call too.
    std::call_once(once, [&path] {
        if (path.isEmpty()) {
            return;
        }
        // The text comes from SQLite's own allocator because SQLite may free this variable itself.
        sqlite3_temp_directory =
            sqlite3_mprintf("%s", QDir::toNativeSeparators(path).toUtf8().constData());
    });
}

// Appends the SQL of one write ("?" or the expression) and its values.
QString writeSql(const DbInsertable::Write& write, SqlParams& params) {
    // Question marks are bound by position, so values must join params in the order in which their
    // marks appear in the finished SQL.
    if (const auto* value = std::get_if<SqlValue>(&write.value)) {
        params.push_back(*value);
        return QStringLiteral("?");
    }
    const auto& expression = std::get<SqlExpression>(write.value);
    params.insert(params.end(), expression.params.begin(), expression.params.end());
    return QLatin1Char('(') + expression.sql + QLatin1Char(')');
}

// SQLite's verdicts on a file it cannot read as a database.
bool isDamage(const DbError& error) {
    if (!error.sqliteCode) {
        return false;
    }
    // The low byte of an extended code is the primary one: 267 & 0xff is 11, SQLITE_CORRUPT.
    // openHandle() asks for extended codes, so a plain comparison would miss such variants.
    const int primary = *error.sqliteCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The files SQLite keeps beside a database while it changes it.
const char* const kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

}  // namespace

DbConnection::DbConnection(QString filePath, QString tempDirectory)
    : filePath_(std::move(filePath)), tempDirectory_(std::move(tempDirectory)) {}

DbConnection::~DbConnection() {
    close();
}

void DbConnection::close() {
    // What is read after the next opening may differ in any row.
    changes_.noteAll();
    // Values of data_version can be compared only within one connection, so the next one starts
    // without any.
    dataVersion_.reset();
    if (db_ != nullptr) {
        // This form of closing also accepts a handle with unfinished statements; SQLite then frees
        // it when the last of them is finalized.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    statementWrites_.clear();
    transactionWrites_.clear();
    savedWrites_.clear();
}

tl::expected<void, DbError> DbConnection::ensureOpen() {
    if (db_ != nullptr) {
        return {};
    }
    // open() fills the report as it goes. It is kept only when opening failed or a file was moved
    // aside, so an ordinary opening leaves nothing to take.
    openReport_.emplace();
    auto opened = open();
    if (!opened) {
        // A failed attempt can leave a handle behind. Closing it makes db_ null again, which is
        // what lets the next job try once more.
        close();
        openReport_->failure = opened.error();
    } else if (openReport_->keptFile.isEmpty()) {
        openReport_.reset();
    }
    // What opening wrote is no change anyone watches for; a reader starts over.
    committedWrites_.clear();
    changes_.noteAll();
    return opened;
}

std::optional<DbOpenReport> DbConnection::takeOpenReport() {
    return std::exchange(openReport_, std::nullopt);
}

tl::expected<void, DbError> DbConnection::open() {
    setTempDirectoryOnce(tempDirectory_);
    const QFileInfo file(filePath_);
    QDir().mkpath(file.absolutePath());
    // SQLite reads little or nothing of the file while opening it, so damage often shows only in
    // the check that follows.
    auto readable = openHandle().and_then([this] { return checkReadable(); });
    // Other failures, such as a file that is locked or may not be accessed, say nothing about its
    // content and leave it where it is.
    if (!readable && isDamage(readable.error())) {
        // The handle goes before the rename, as it still refers to the old file, and openHandle()
        // below overwrites db_.
        close();
        auto kept = setAside();
        if (!kept) {
            return tl::make_unexpected(kept.error());
        }
        if (openReport_) {
            openReport_->keptFile = *kept;
            openReport_->damage = readable.error().message;
        }
        // The path is free now, so this creates an empty database there.
        readable = openHandle();
    }
    if (!readable) {
        return readable;
    }
    // Profiles hold proxy credentials: the file is for its owner only.
    QFile::setPermissions(filePath_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return DbMigration::prepare(*this);
}

tl::expected<void, DbError> DbConnection::openHandle() {
    // NOMUTEX leaves the handle without a lock of its own, so two threads must never use it at the
    // same time.
    const int rc = sqlite3_open_v2(
        filePath_.toUtf8().constData(), &db_,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
        nullptr);
    // SQLite usually hands out a handle even when opening fails, and the detailed message is read
    // from it. It stays in db_ until ensureOpen() closes it.
    if (rc != SQLITE_OK) {
        DbError error{
            DbErrorKind::open,
            QStringLiteral("cannot open %1: %2")
                .arg(filePath_, QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc))),
            rc,
            {}};
        return tl::make_unexpected(error);
    }
    // A double-quoted name that is no column must be an error, not a text value.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    // The callbacks keep this raw pointer, so the object must stay at its address while the handle
    // is open. The authorizer runs while a statement is prepared, the update hook while it changes
    // rows.
    sqlite3_set_authorizer(db_, &DbConnection::authorize, this);
    sqlite3_update_hook(db_, &DbConnection::rowChanged, this);
    sqlite3_rollback_hook(db_, &DbConnection::rolledBack, this);
    return {};
}

tl::expected<void, DbError> DbConnection::checkReadable() {
    // The argument 1 stops the check at the first problem, and a sound file answers with the
    // single row "ok".
    auto rows = select(QStringLiteral("PRAGMA quick_check(1);"));
    if (!rows) {
        return tl::make_unexpected(rows.error());
    }
    // No row, or a null in it, becomes an empty verdict and so counts as damage.
    const auto verdict = rows->empty() ? QString() : rows->front().at(0).text().value_or(QString());
    if (verdict == QLatin1String("ok")) {
        return {};
    }
    // The query itself succeeded here, so the code is set by hand: isDamage() must recognise it
    // for open() to move the file aside.
    return tl::make_unexpected(DbError{DbErrorKind::open,
                                       QStringLiteral("the file is damaged: %1").arg(verdict),
                                       SQLITE_CORRUPT,
                                       {}});
}

tl::expected<QString, DbError> DbConnection::setAside() {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = filePath_ + QStringLiteral(".damaged-") + stamp;
    // Two files set aside within the same second would share a name; the second one ends in -2,
    // the next in -3.
    for (int n = 2; QFileInfo::exists(kept); ++n) {
        kept = filePath_ + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    }
    if (!QFile::rename(filePath_, kept)) {
        return tl::make_unexpected(DbError{
            DbErrorKind::open,
            QStringLiteral("%1 cannot be read as a database and could not be moved aside to %2")
                .arg(filePath_, kept),
            SQLITE_CANTOPEN,
            {}});
    }
    // A journal left beside the damaged file belongs to it; SQLite would
    // otherwise play it back into the new file.
    for (const char* suffix : kCompanionSuffixes) {
        const QString companion = filePath_ + QLatin1String(suffix);
        if (QFileInfo::exists(companion)) {
            QFile::rename(companion, kept + QLatin1String(suffix));
        }
    }
    return kept;
}

int DbConnection::authorize(void* self, int action, const char* a, const char* b, const char*,
                            const char*) {
    auto* connection = static_cast<DbConnection*>(self);
    const char* table = nullptr;
    // Rows may change without a row change being reported: a rollback (to a
    // savepoint too: SQLite reports only the rollback of a transaction) or a
    // change of a table's layout. Noted when the statement is prepared, which
    // is right before it runs.
    const bool rollback = a != nullptr && std::strcmp(a, "ROLLBACK") == 0;
    if (((action == SQLITE_TRANSACTION || action == SQLITE_SAVEPOINT) && rollback) ||
        action == SQLITE_ALTER_TABLE || action == SQLITE_DROP_TABLE ||
        action == SQLITE_DROP_TEMP_TABLE) {
        connection->changes_.noteAll();
    }
    // SQLite passes the table's name as the first argument of these actions, but for ALTER TABLE
    // the first is the database and the second the table.
    switch (action) {
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_TEMP_TABLE:
            table = a;
            break;
        case SQLITE_ALTER_TABLE:
            table = b;
            break;
        default:
            break;
    }
    // Names that begin with sqlite_ are reserved for SQLite's own tables, which a schema change
    // writes as a side effect.
    if (table != nullptr && std::strncmp(table, "sqlite_", 7) != 0) {
        // Gathered while preparing, before any row is touched, so an UPDATE that matches no row
        // still names its table.
        connection->statementWrites_.insert(QString::fromUtf8(table));
    }
    // The callback only observes; any other answer would make SQLite refuse or alter the
    // statement.
    return SQLITE_OK;
}

void DbConnection::rowChanged(void* self, int, const char*, const char* table, long long rowid) {
    // SQLite forbids changing the connection from inside this hook, so it just takes a note.
    static_cast<DbConnection*>(self)->changes_.noteRow(QString::fromUtf8(table), rowid);
}

void DbConnection::rolledBack(void* self) {
    // Also reached when SQLite rolls a transaction back by itself after an error, with no ROLLBACK
    // statement for authorize() to see.
    static_cast<DbConnection*>(self)->changes_.noteAll();
}

bool DbConnection::autocommit() const {
    // A closed connection has no transaction open and therefore answers true.
    return db_ == nullptr || sqlite3_get_autocommit(db_) != 0;
}

tl::expected<void, DbError> DbConnection::noteOutsideChanges() {
    // This number moves when another connection commits, not for writes of this one, which
    // rowChanged() notes already.
    auto rows = select(QStringLiteral("PRAGMA data_version;"));
    if (!rows) {
        return tl::make_unexpected(rows.error());
    }
    const auto version = rows->empty() ? std::nullopt : rows->front().at(0).integer();
    if (version != dataVersion_) {
        // The first value has nothing to be compared with and is only remembered. After that, 5
        // followed by 5 notes nothing, while 5 followed by 6 marks all rows as changed.
        if (dataVersion_) {
            changes_.noteAll();
        }
        dataVersion_ = version;
    }
    return {};
}

tl::expected<std::vector<DbRow>, DbError> DbConnection::run(const QString& sql,
                                                            const SqlParams& params) {
    std::vector<DbRow> rows;
    auto done = runEach(sql, params, [&rows](const DbRawRow& row) -> tl::expected<void, DbError> {
        rows.push_back(row.toRow());
        return {};
    });
    if (!done) {
        return tl::make_unexpected(done.error());
    }
    return rows;
}

tl::expected<void, DbError> DbConnection::runEach(
    const QString& sql, const SqlParams& params,
    const std::function<tl::expected<void, DbError>(const DbRawRow&)>& each) {
    if (db_ == nullptr) {
        return tl::make_unexpected(DbError{
            DbErrorKind::closed, QStringLiteral("the database is not open"), std::nullopt, {}});
    }
    // Must come before prepare(), during which authorize() fills the set. It also drops what an
    // earlier failed statement left there.
    statementWrites_.clear();
    auto statement = SqliteStatement::prepare(db_, sql);
    if (!statement) {
        return tl::make_unexpected(statement.error());
    }
    if (auto bound = statement->bind(params); !bound) {
        return tl::make_unexpected(bound.error());
    }
    if (auto done = statement->each(each); !done) {
        return done;
    }
    transactionWrites_ += statementWrites_;
    // Autocommit is on outside a transaction and again right after COMMIT. A lone INSERT thus
    // moves its tables on at once, while one after BEGIN leaves them waiting until the COMMIT
    // itself passes through here.
    if (sqlite3_get_autocommit(db_) != 0) {
        committedWrites_ += transactionWrites_;
        transactionWrites_.clear();
    }
    return {};
}

tl::expected<qint64, DbError> DbConnection::execute(const QString& sql, const SqlParams& params) {
    auto rows = run(sql, params);
    if (!rows) {
        return tl::make_unexpected(rows.error());
    }
    // SQLite counts the rows of the latest INSERT, UPDATE or DELETE. Other statements leave the
    // earlier number standing, so the result has a meaning only after one of these three.
    return static_cast<qint64>(sqlite3_changes64(db_));
}

tl::expected<std::vector<DbRow>, DbError> DbConnection::select(const QString& sql,
                                                               const SqlParams& params) {
    return run(sql, params);
}

tl::expected<void, DbError> DbConnection::selectEach(
    const QString& sql, const SqlParams& params,
    const std::function<tl::expected<void, DbError>(const DbRawRow&)>& each) {
    return runEach(sql, params, each);
}

tl::expected<void, DbError> DbConnection::plain(const QString& sql) {
    auto rows = run(sql, {});
    if (!rows) {
        return tl::make_unexpected(rows.error());
    }
    return {};
}

tl::expected<qint64, DbError> DbConnection::insertValues(const TableSchema& table,
                                                         const DbInsertable& values,
                                                         const std::optional<DbUpsert>& upsert) {
    SqlParams params;
    QString sql = QStringLiteral("INSERT INTO ") + quoteSqlIdentifier(table.name);
    // SQL allows no empty column list, so a row without values needs this form.
    if (values.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList columns;
        QStringList placeholders;
        for (const auto& write : values.writes()) {
            columns << quoteSqlIdentifier(write.column);
            placeholders << writeSql(write, params);
        }
        sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + placeholders.join(QStringLiteral(", ")) +
               QLatin1Char(')');
    }
    if (upsert) {
        QStringList target;
        // Without a target of its own, the upsert reacts to a conflict on the table's primary key.
        for (const auto& column : upsert->target.isEmpty() ? table.primaryKey : upsert->target) {
            target << quoteSqlIdentifier(column);
        }
        QStringList sets;
        if (upsert->update) {
            // These values follow the inserted ones in params, just as their marks come later in
            // the SQL.
            for (const auto& write : upsert->update->writes()) {
                sets << quoteSqlIdentifier(write.column) + QStringLiteral(" = ") +
                            writeSql(write, params);
            }
        } else {
            // With no separate update, the existing row takes the values meant for the new one,
            // which SQLite calls excluded: a column "name" gives "name" = excluded."name".
            for (const auto& write : values.writes()) {
                const QString column = quoteSqlIdentifier(write.column);
                sets << column + QStringLiteral(" = excluded.") + column;
            }
        }
        sql +=
            QStringLiteral(" ON CONFLICT (") + target.join(QStringLiteral(", ")) + QLatin1Char(')');
        // SET needs at least one column, so an update without writes becomes DO NOTHING and keeps
        // the existing row.
        sql += sets.isEmpty() ? QStringLiteral(" DO NOTHING")
                              : QStringLiteral(" DO UPDATE SET ") + sets.join(QStringLiteral(", "));
    }
    auto rows = run(sql, params);
    if (!rows) {
        return tl::make_unexpected(rows.error());
    }
    // Names the new row only if one was inserted; an upsert that met a conflict leaves the rowid
    // of an earlier insert here.
    return static_cast<qint64>(sqlite3_last_insert_rowid(db_));
}

tl::expected<qint64, DbError> DbConnection::updateValues(const QString& table,
                                                         const DbInsertable& values,
                                                         const QString& where,
                                                         const SqlParams& whereParams) {
    // An UPDATE without columns is no valid SQL, so nothing runs and no row counts as changed.
    if (values.isEmpty()) {
        return 0;
    }
    SqlParams params;
    QStringList sets;
    for (const auto& write : values.writes()) {
        sets << quoteSqlIdentifier(write.column) + QStringLiteral(" = ") + writeSql(write, params);
    }
    QString sql = QStringLiteral("UPDATE ") + quoteSqlIdentifier(table) + QStringLiteral(" SET ") +
                  sets.join(QStringLiteral(", "));
    // An empty condition updates the whole table and leaves whereParams unused. Otherwise they are
    // added last, because WHERE follows SET.
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
        params.insert(params.end(), whereParams.begin(), whereParams.end());
    }
    return execute(sql, params);
}

tl::expected<void, DbError> DbConnection::beginTransaction() {
    // The number of saved sets is the nesting depth: 0 sends BEGIN, 1 sends SAVEPOINT velqor_1, 2
    // sends SAVEPOINT velqor_2.
    const size_t depth = savedWrites_.size();
    auto begun = depth == 0 ? plain(QStringLiteral("BEGIN"))
                            : plain(QStringLiteral("SAVEPOINT velqor_%1").arg(depth));
    if (begun) {
        // This copy is what an inner rollback goes back to. It is pushed only on success, so that
        // the depth keeps in step with SQLite.
        savedWrites_.push_back(transactionWrites_);
    }
    return begun;
}

tl::expected<void, DbError> DbConnection::commitTransaction() {
    if (savedWrites_.empty()) {
        return {};
    }
    // The level to end is one less than the count: with two open, this releases velqor_1, and its
    // tables wait in transactionWrites_ for the outer COMMIT.
    const size_t depth = savedWrites_.size() - 1;
    auto committed = depth == 0 ? plain(QStringLiteral("COMMIT"))
                                : plain(QStringLiteral("RELEASE velqor_%1").arg(depth));
    // A COMMIT can fail and leave the transaction open, for instance when the file is busy. The
    // level then stays, so rollbackTransaction() can still end it.
    if (committed) {
        savedWrites_.pop_back();
    }
    return committed;
}

void DbConnection::rollbackTransaction() {
    if (savedWrites_.empty()) {
        return;
    }
    const size_t depth = savedWrites_.size() - 1;
    changes_.noteAll();
    // The writes are forgotten first: what ends the transaction must not report them.
    if (depth == 0) {
        transactionWrites_.clear();
        // After some errors, such as a full disk, SQLite may have ended the transaction already,
        // and a ROLLBACK would only fail.
        if (sqlite3_get_autocommit(db_) == 0) {
            (void)plain(QStringLiteral("ROLLBACK"));
        }
    } else {
        // If the outer level wrote table A and this one B, only A remains noted. ROLLBACK TO
        // undoes the changes but keeps the savepoint, so RELEASE must follow to remove it.
        transactionWrites_ = savedWrites_.back();
        (void)plain(QStringLiteral("ROLLBACK TO velqor_%1").arg(depth));
        (void)plain(QStringLiteral("RELEASE velqor_%1").arg(depth));
    }
    savedWrites_.pop_back();
}

tl::expected<void, DbError> DbConnection::finishJob() {
    // No transaction is open in SQLite, so any levels still listed are stale and would give the
    // next job a wrong depth.
    if (db_ == nullptr || sqlite3_get_autocommit(db_) != 0) {
        savedWrites_.clear();
        return {};
    }
    // Cleared before the ROLLBACK, since that statement passes through runEach() too and would
    // otherwise report these tables as committed.
    transactionWrites_.clear();
    savedWrites_.clear();
    (void)plain(QStringLiteral("ROLLBACK"));
    // The job may have ended well, yet its open writes are gone. Db::runJob() answers with this
    // error only if the job's own result was no error.
    return tl::make_unexpected(
        DbError{DbErrorKind::internal,
                QStringLiteral("a job left a transaction open; it was rolled back"),
                std::nullopt,
                {}});
}

QSet<QString> DbConnection::takeCommittedWrites() {
    // Taking empties the set, so the tables of one job are not announced again with the next.
    return std::exchange(committedWrites_, {});
}

tl::expected<bool, DbError> DbConnection::columnExists(const QString& table,
                                                       const QString& column) {
    auto rows = select(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE name = ?;"),
                       {table, column});
    if (!rows) {
        return tl::make_unexpected(rows.error());
    }
    return !rows->empty();
}

tl::expected<int, DbError> DbConnection::userVersion() {
    auto rows = select(QStringLiteral("PRAGMA user_version;"));
    if (!rows) {
        return tl::make_unexpected(rows.error());
    }
    // A new file has version 0, so a missing value must be an error and not be taken for 0.
    if (rows->empty() || !rows->front().at(0).integer()) {
        return tl::make_unexpected(
            DbError{DbErrorKind::sql, QStringLiteral("no user version"), std::nullopt, {}});
    }
    return static_cast<int>(*rows->front().at(0).integer());
}

// SQLite keeps this number in the file's header and changes it within the open transaction, so a
// rollback restores the old one.
tl::expected<void, DbError> DbConnection::setUserVersion(int version) {
    // PRAGMA takes no bound values; the number is this program's own.
    return plain(QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

}  // namespace velqor
