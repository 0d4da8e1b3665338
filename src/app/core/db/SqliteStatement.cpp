/*
 * Takes one SQLite statement from text to rows. prepare() compiles the text, bind() fills the
 * placeholders, and each() steps through the rows, with run() a thin layer on it that collects
 * them in a vector. each() resets the statement before it returns, on success and on failure,
 * which lets the same object be bound and run again. The object owns the statement but only
 * borrows the connection, which must stay open for as long as the statement is used.
 */
#include "core/db/SqliteStatement.h"

#include <sqlite3.h>

#include <memory>
#include <utility>

namespace velqor {

// SQLite keeps the last error per connection and later calls can overwrite it, so call this right
// after the one that failed.
DbError SqliteStatement::lastError(sqlite3* db, const QString& context) {
    QString message = QString::fromUtf8(sqlite3_errmsg(db));
    if (!context.isEmpty()) {
        message += QStringLiteral(" (while running: %1)").arg(context);
    }
    return DbError{DbErrorKind::sql, message, sqlite3_extended_errcode(db), {}};
}

tl::expected<SqliteStatement, DbError> SqliteStatement::prepare(sqlite3* db, const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &statement,
                           &tail) != SQLITE_OK) {
        return tl::make_unexpected(lastError(db, sql));
    }
    // Taking ownership at once means the early returns below finalize the statement.
    SqliteStatement prepared(db, statement);
    // SQLite reports success with no statement for text that is empty or only a comment.
    if (statement == nullptr) {
        return tl::make_unexpected(
            DbError{DbErrorKind::sql, QStringLiteral("empty statement"), std::nullopt, {}});
    }
    // tail points into utf8 just past the first statement. A spare ";" is let through, but
    // anything else left counts as a second statement, even a closing comment.
    const QByteArray rest = QByteArray(tail).trimmed();
    if (!rest.isEmpty() && rest != ";") {
        return tl::make_unexpected(
            DbError{DbErrorKind::sql,
                    QStringLiteral("more than one statement in: %1").arg(sql),
                    std::nullopt,
                    {}});
    }
    return prepared;
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      statement_(std::exchange(other.statement_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        db_ = std::exchange(other.db_, nullptr);
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

tl::expected<void, DbError> SqliteStatement::bind(const SqlParams& params) {
    const int expected = sqlite3_bind_parameter_count(statement_);
    if (expected != static_cast<int>(params.size())) {
        return tl::make_unexpected(DbError{
            DbErrorKind::sql,
            QStringLiteral("statement takes %1 values, %2 given").arg(expected).arg(params.size()),
            std::nullopt,
            {}});
    }
    for (int i = 0; i < expected; ++i) {
        const SqlValue& v = params[static_cast<size_t>(i)];
        int rc = SQLITE_OK;
        // This tests whether the optional holds a value, not the number, so 0 is bound as an
        // integer. SQLite counts placeholders from 1, hence i + 1.
        if (const auto n = v.integer()) {
            rc = sqlite3_bind_int64(statement_, i + 1, *n);
        } else if (const auto r = v.real()) {
            rc = sqlite3_bind_double(statement_, i + 1, *r);
        } else if (const auto t = v.text()) {
            const QByteArray utf8 = t->toUtf8();
            // utf8 goes at the end of this branch, before the statement runs, so SQLite must take
            // its own copy.
            rc = sqlite3_bind_text64(statement_, i + 1, utf8.constData(),
                                     static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        } else if (const auto b = v.blob()) {
            rc = sqlite3_bind_blob64(statement_, i + 1, b->constData(),
                                     static_cast<sqlite3_uint64>(b->size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(statement_, i + 1);
        }
        if (rc != SQLITE_OK) {
            return tl::make_unexpected(lastError(db_));
        }
    }
    return {};
}

tl::expected<std::vector<DbRow>, DbError> SqliteStatement::run() {
    std::vector<DbRow> rows;
    auto done = each([&rows](const DbRawRow& row) -> tl::expected<void, DbError> {
        rows.push_back(row.toRow());
        return {};
    });
    if (!done) {
        return tl::make_unexpected(done.error());
    }
    return rows;
}

tl::expected<void, DbError> SqliteStatement::each(const EachRow& each) {
    std::shared_ptr<const QStringList> columns;
    for (;;) {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            // Built before the reset, while the connection still holds the failure of this step.
            auto error = lastError(db_, QString::fromUtf8(sqlite3_sql(statement_)));
            sqlite3_reset(statement_);
            return tl::make_unexpected(error);
        }
        if (!columns) {
            const int count = sqlite3_column_count(statement_);
            QStringList names;
            for (int i = 0; i < count; ++i) {
                names << QString::fromUtf8(sqlite3_column_name(statement_, i));
            }
            columns = std::make_shared<const QStringList>(std::move(names));
        }
        // The next step replaces the statement's current row, so a callback that needs a row later
        // must take a copy, as run() does with toRow().
        if (auto taken = each(DbRawRow(statement_, columns)); !taken) {
            sqlite3_reset(statement_);
            return taken;
        }
    }
    sqlite3_reset(statement_);
    return {};
}

}  // namespace velqor
