/*
 * Looks up columns of a table description and builds its CREATE TABLE text, with table and key
 * names quoted.
 */
#include "core/db/TableSchema.h"

#include "core/db/SqlIdentifier.h"

namespace velqor {

namespace {

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const auto& n : names) {
        quoted << quoteSqlIdentifier(n);
    }
    return quoted.join(QStringLiteral(", "));
}

}  // namespace

QStringList TableSchema::columnNames() const {
    QStringList names;
    for (const auto& c : columns) {
        names << c.name;
    }
    return names;
}

// The pointer leads into columns and can go stale when that list changes. The name must match in
// case too.
const DbColumn* TableSchema::column(const QString& columnName) const {
    for (const auto& c : columns) {
        if (c.name == columnName) {
            return &c;
        }
    }
    return nullptr;
}

QString TableSchema::createSql(bool ifNotExists, const QString& tableName) const {
    QStringList parts;
    for (const auto& c : columns) {
        parts << c.definitionSql();
    }
    // A key of a and b gives PRIMARY KEY ("a", "b") after the columns. An empty key adds no
    // clause, since empty brackets are not valid SQL.
    if (!primaryKey.isEmpty()) {
        parts << QStringLiteral("PRIMARY KEY (") + quotedList(primaryKey) + QLatin1Char(')');
    }
    for (const auto& unique : uniqueKeys) {
        parts << QStringLiteral("UNIQUE (") + quotedList(unique) + QLatin1Char(')');
    }
    // An empty tableName means the schema's own name; any other creates the same layout under that
    // name.
    return QStringLiteral("CREATE TABLE ") +
           (ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString()) +
           quoteSqlIdentifier(tableName.isEmpty() ? name : tableName) + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QStringLiteral(");");
}

}  // namespace velqor
