#include "core/db/DbError.h"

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
    if (sqliteCode) {
        text += QStringLiteral(" (code %1)").arg(*sqliteCode);
    }
    return text;
}

}  // namespace velqor
