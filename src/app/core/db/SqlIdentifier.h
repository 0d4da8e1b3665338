#pragma once

#include <QString>

namespace velqor {

// A table or column name as a quoted SQL identifier ("name", inner quotes
// doubled). Names come from this program's own table descriptions.
inline QString quoteSqlIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace velqor
