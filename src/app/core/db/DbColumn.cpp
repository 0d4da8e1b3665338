/*
 * Builds a column's SQL, quoting the name and taking the other texts verbatim, as in "port"
 * INTEGER NOT NULL DEFAULT 0 CHECK (port >= 0).
 */
#include "core/db/DbColumn.h"

#include "core/db/SqlIdentifier.h"

namespace velqor {

QString DbColumn::definitionSql() const {
    QString sql = quoteSqlIdentifier(name) + QLatin1Char(' ') + sqlType +
                  (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (!defaultSql.isEmpty()) {
        sql += QStringLiteral(" DEFAULT ") + defaultSql;
    }
    if (!checkSql.isEmpty()) {
        sql += QStringLiteral(" CHECK (") + checkSql + QLatin1Char(')');
    }
    return sql;
}

}  // namespace velqor
