#pragma once

#include <QString>

namespace velqor {

// One column of a table description: what CREATE TABLE and ADD COLUMN write.
struct DbColumn {
    QString name;
    QString sqlType;  // "TEXT" or "INTEGER"
    bool nullable = false;
    QString defaultSql;  // SQL of the DEFAULT clause, empty for none
    QString checkSql;    // SQL of the CHECK clause, empty for none

    // '"name" TYPE NOT NULL|NULL[ DEFAULT x][ CHECK (x)]'
    QString definitionSql() const;

    friend bool operator==(const DbColumn&, const DbColumn&) = default;
};

}  // namespace velqor
