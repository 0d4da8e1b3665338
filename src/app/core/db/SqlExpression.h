#pragma once

#include <QString>

#include "core/db/SqlValue.h"

namespace velqor {

// A piece of SQL written by this program's own code (never built from outside
// text), with the values of its "?" placeholders. Used where a column is set
// to an expression instead of a value, such as the update part of an upsert
// ("flags" | excluded."flags").
struct SqlExpression {
    QString sql;
    SqlParams params;

    friend bool operator==(const SqlExpression&, const SqlExpression&) = default;
};

}  // namespace velqor
