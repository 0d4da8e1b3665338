#pragma once

#include <QString>
#include <tl/expected.hpp>
#include <vector>

#include "core/db/DbError.h"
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
    // Runs the statement to its end and returns the rows it produced.
    tl::expected<std::vector<DbRow>, DbError> run();

    // A DbError of kind sql from the connection's last error.
    static DbError lastError(sqlite3* db, const QString& context = {});

  private:
    SqliteStatement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace velqor
