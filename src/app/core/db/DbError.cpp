/*
 * Turns database failures into readable text and exceptions into failure values. Text is built
 * from whichever parts of the error are set, so an absent column or code leaves no gap.
 */
#include "core/db/DbError.h"

#include <exception>

namespace velqor {

namespace {

QString kindName(DbErrorKind kind) {
    switch (kind) {
        case DbErrorKind::open:
            return QStringLiteral("open");
        case DbErrorKind::migration:
            return QStringLiteral("migration");
        case DbErrorKind::sql:
            return QStringLiteral("sql");
        case DbErrorKind::invalidData:
            return QStringLiteral("invalidData");
        case DbErrorKind::mapping:
            return QStringLiteral("mapping");
        case DbErrorKind::closed:
            return QStringLiteral("closed");
        case DbErrorKind::internal:
            // Leaves the switch for the shared return below, which also names a value outside the
            // enumerators.
            break;
    }
    return QStringLiteral("internal");
}

}  // namespace

QString DbError::toString() const {
    QString text = kindName(kind) + QStringLiteral(": ");
    if (!column.isEmpty()) {
        text += column + QStringLiteral(": ");
    }
    text += message;
    // With kind sql, message "busy" and code 5 the text is "sql: busy (code 5)".
    if (sqliteCode) {
        text += QStringLiteral(" (code %1)").arg(*sqliteCode);
    }
    return text;
}

DbError DbError::fromCurrentException() {
    // The bare throw raises the handled exception again so the clauses below can sort it by type;
    // with none being handled it would end the program through std::terminate.
    try {
        throw;
    } catch (const std::exception& e) {
        return DbError{DbErrorKind::internal, QString::fromUtf8(e.what()), std::nullopt, {}};
    } catch (...) {
        return DbError{
            DbErrorKind::internal, QStringLiteral("unknown exception"), std::nullopt, {}};
    }
}

}  // namespace velqor
