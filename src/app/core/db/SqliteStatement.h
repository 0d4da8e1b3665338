#pragma once

#include <QString>
#include <functional>
#include <tl/expected.hpp>
#include <vector>

#include "core/db/DbError.h"
#include "core/db/DbRawRow.h"
#include "core/db/DbRow.h"
#include "core/db/SqlValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velqor {

// One prepared SQLite statement (exactly one statement per text), finalized
// when this object goes.
class SqliteStatement {
  public:
    static tl::expected<SqliteStatement, DbError> prepare(sqlite3* db, const QString& sql);

    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    // Binds the values to the "?" placeholders in order; their number must match.
    tl::expected<void, DbError> bind(const SqlParams& params);
    // Called with each row in turn; a failure stops the statement and is
    // the run's failure.
    using EachRow = std::function<tl::expected<void, DbError>(const DbRawRow&)>;

    // Runs the statement to its end and returns the rows it produced.
    tl::expected<std::vector<DbRow>, DbError> run();
    // Runs the statement to its end, handing each row to `each` in place.
    tl::expected<void, DbError> each(const EachRow& each);

    // A DbError of kind sql from the connection's last error.
    static DbError lastError(sqlite3* db, const QString& context = {});

  private:
    SqliteStatement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace velqor
