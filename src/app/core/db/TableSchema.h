#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/db/DbColumn.h"

namespace velqor {

// A table's shape: its columns in order and its keys as table constraints.
struct TableSchema {
    QString name;
    std::vector<DbColumn> columns;
    QStringList primaryKey;
    QList<QStringList> uniqueKeys;

    QStringList columnNames() const;
    const DbColumn* column(const QString& columnName) const;
    // CREATE TABLE [IF NOT EXISTS] "<tableName or name>" (columns..., PRIMARY KEY (...), UNIQUE
    // (...))
    QString createSql(bool ifNotExists = true, const QString& tableName = {}) const;

    friend bool operator==(const TableSchema&, const TableSchema&) = default;
};

}  // namespace velqor
