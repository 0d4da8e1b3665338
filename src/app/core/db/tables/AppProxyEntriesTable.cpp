/*
 * Describes the app_proxy_entries table and turns its rows into AppProxyEntry values. Reading many
 * rows goes from mapAll through the shared row helper to map, which returns at the first column
 * that fails. Before a write, validate checks which slots of a companion are present and does not
 * look at their contents. The name and the schema are built on first use and then handed out by
 * reference.
 */
#include "core/db/tables/AppProxyEntriesTable.h"

#include "core/db/tables/RowMapping.h"
#include "core/db/tables/TableCheck.h"

namespace velqor {

const QString& AppProxyEntriesTable::name() {
    static const QString value = QStringLiteral("app_proxy_entries");
    return value;
}

const TableSchema& AppProxyEntriesTable::schema() {
    static const TableSchema value = [] {
        TableSchema s;
        s.name = name();
        s.columns = {
            DbColumn{QStringLiteral("mode"), QStringLiteral("TEXT"), false, {}, {}},
            DbColumn{QStringLiteral("pkg_name"), QStringLiteral("TEXT"), false, {}, {}},
            DbColumn{
                QStringLiteral("flags"), QStringLiteral("INTEGER"), false, QStringLiteral("0"), {}},
        };
        // The pair is the key, so one package can have a row under each mode, but not two rows
        // under the same one.
        s.primaryKey = {QStringLiteral("mode"), QStringLiteral("pkg_name")};
        return s;
    }();
    return value;
}

tl::expected<AppProxyEntry, DbError> AppProxyEntriesTable::map(const DbRow& row,
                                                               const QString& prefix) {
    auto col = [&prefix](const char* column) { return rowmapping::column(prefix, column); };
    auto modeName = row.text(col("mode"));
    if (!modeName) {
        return tl::make_unexpected(modeName.error());
    }
    const auto mode = appProxyModeFromName(*modeName);
    // The column is plain text and may hold a string that names no mode, so the lookup can come
    // back empty. The error carries the prefixed column, such as "p.mode" for the prefix "p".
    if (!mode) {
        return tl::make_unexpected(DbError{
            DbErrorKind::mapping, QStringLiteral("not an AppProxyMode name: %1").arg(*modeName),
            std::nullopt, col("mode")});
    }
    auto pkgName = row.text(col("pkg_name"));
    if (!pkgName) {
        return tl::make_unexpected(pkgName.error());
    }
    auto flags = row.integer(col("flags"));
    if (!flags) {
        return tl::make_unexpected(flags.error());
    }
    return AppProxyEntry{*mode, *pkgName, *flags};
}

tl::expected<std::vector<AppProxyEntry>, DbError> AppProxyEntriesTable::mapAll(
    const std::vector<DbRow>& rows, const QString& prefix) {
    return rowmapping::mapAll<AppProxyEntry>(rows, prefix, &AppProxyEntriesTable::map);
}

tl::expected<void, DbError> AppProxyEntriesTable::validate(const AppProxyEntriesCompanion& c,
                                                           bool inserting) {
    // flags may be absent even on insert, since its column has the default 0.
    TableCheck check(inserting);
    check.required(QStringLiteral("mode"), c.mode.present());
    check.required(QStringLiteral("pkg_name"), c.pkgName.present());
    return check.result();
}

}  // namespace velqor
