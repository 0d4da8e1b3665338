#pragma once

#include <QMetaType>
#include <QString>
#include <optional>
#include <tl/expected.hpp>
#include <utility>

namespace velqor {

// What went wrong in the database layer.
enum class DbErrorKind {
    open,         // the file could not be opened or its schema version read
    migration,    // upgrading an older file failed
    sql,          // SQLite refused or failed a statement
    invalidData,  // a companion failed the integrity check; nothing was written
    mapping,      // a selected row could not be read as a row type
    closed,       // the database was closed before the call could run
    internal,     // an unexpected error inside a job
};

// A failure of a database call, as a value.
struct DbError {
    DbErrorKind kind = DbErrorKind::internal;
    QString message;
    // SQLite's extended result code for kind sql, open and migration, when one applies.
    std::optional<int> sqliteCode;
    // The column the error is about (integrity check, mapping), when there is one.
    QString column;

    // "<kind>: [<column>: ]<message>"
    QString toString() const;

    // The exception being handled as an internal error; call it within a
    // catch block.
    static DbError fromCurrentException();

    friend bool operator==(const DbError&, const DbError&) = default;
};

// Runs `body`, which answers R (a tl::expected<T, DbError>); an exception it
// throws answers an internal error instead of leaving the job.
template <typename R, typename F>
R catchingDbErrors(F&& body) {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        return R(tl::unexpect, DbError::fromCurrentException());
    }
}

}  // namespace velqor

Q_DECLARE_METATYPE(velqor::DbError)
