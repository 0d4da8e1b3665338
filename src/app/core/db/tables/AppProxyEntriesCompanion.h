#pragma once

#include <QString>

#include "core/db/DbInsertable.h"
#include "core/db/DbValue.h"
#include "core/db/SqlExpression.h"
#include "core/model/AppProxyMode.h"

namespace velqor {

class AppProxyEntriesTable;

// The values of one insert into or update of app_proxy_entries: one
// present-or-absent slot per column plus rowid (always absent here).
struct AppProxyEntriesCompanion {
    using Table = AppProxyEntriesTable;

    DbValue<AppProxyMode> mode;
    DbValue<QString> pkgName;
    DbValue<qint64> flags;
    DbValue<qint64> rowid;

    // The insert form: mode and pkgName required, flags absent unless given
    // (the column's default 0 then applies).
    static AppProxyEntriesCompanion insert(AppProxyMode mode, QString pkgName,
                                           DbValue<qint64> flags = {});

    // A raw insertable whose only column is flags, set to an SQL expression;
    // meant for the update part of an upsert, e.g.
    // custom({"\"flags\" | excluded.\"flags\"", {}}).
    static DbInsertable custom(SqlExpression flags);

    DbInsertable toInsertable() const;

    // "AppProxyEntriesCompanion(mode: Value(...), pkgName: ..., flags: ..., rowid: ...)"
    QString toString() const;

    friend bool operator==(const AppProxyEntriesCompanion&,
                           const AppProxyEntriesCompanion&) = default;
};

}  // namespace velqor
