/*
 * Carries column values for a write to app_proxy_entries, each slot either present or absent.
 * insert fills the slots and toInsertable turns the present ones into named columns, while custom
 * skips the slots and sets flags by an SQL expression.
 */
#include "core/db/tables/AppProxyEntriesCompanion.h"

#include "core/db/tables/RowText.h"

namespace velqor {

AppProxyEntriesCompanion AppProxyEntriesCompanion::insert(AppProxyMode mode, QString pkgName,
                                                          DbValue<qint64> flags) {
    AppProxyEntriesCompanion c;
    c.mode = mode;
    c.pkgName = std::move(pkgName);
    c.flags = std::move(flags);
    return c;
}

DbInsertable AppProxyEntriesCompanion::custom(SqlExpression flags) {
    DbInsertable out;
    out.setExpression(QStringLiteral("flags"), std::move(flags));
    return out;
}

// An absent slot adds no entry at all, which differs from writing NULL or 0. The mode is stored by
// its name, not as a number.
DbInsertable AppProxyEntriesCompanion::toInsertable() const {
    DbInsertable out;
    if (mode.present()) {
        out.set(QStringLiteral("mode"), appProxyModeName(mode.value()));
    }
    if (pkgName.present()) {
        out.set(QStringLiteral("pkg_name"), pkgName.value());
    }
    if (flags.present()) {
        out.set(QStringLiteral("flags"), flags.value());
    }
    if (rowid.present()) {
        out.set(QStringLiteral("rowid"), rowid.value());
    }
    return out;
}

// Prints the four slots, rowid included, under their member names rather than the column names.
QString AppProxyEntriesCompanion::toString() const {
    using rowtext::of;
    return rowtext::record(
        "AppProxyEntriesCompanion",
        {{"mode", of(mode)}, {"pkgName", of(pkgName)}, {"flags", of(flags)}, {"rowid", of(rowid)}});
}

}  // namespace velqor
