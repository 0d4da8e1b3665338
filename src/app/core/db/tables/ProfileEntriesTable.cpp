/*
 * Describes the profile_entries table, reads its rows and checks a companion before it is written.
 * map fills one entry column by column and keeps a single error for the whole row, while mapAll
 * repeats this for a list and gives up at the first failing row. Schema and map must stay in step:
 * a column marked nullable is read with an optional reader, the others with a plain one. The
 * companion's rowid slot is neither in the schema nor read back.
 */
#include "core/db/tables/ProfileEntriesTable.h"

#include "core/db/tables/RowMapping.h"
#include "core/db/tables/TableCheck.h"

namespace velqor {

const QString& ProfileEntriesTable::name() {
    static const QString value = QStringLiteral("profile_entries");
    return value;
}

const TableSchema& ProfileEntriesTable::schema() {
    // Runs once, on the first call, even when several threads make that call together; later calls
    // return the same object.
    static const TableSchema value = [] {
        auto text = [](const char* n, bool nullable) {
            return DbColumn{QString::fromLatin1(n), QStringLiteral("TEXT"), nullable, {}, {}};
        };
        auto integer = [](const char* n, bool nullable) {
            return DbColumn{QString::fromLatin1(n), QStringLiteral("INTEGER"), nullable, {}, {}};
        };
        TableSchema s;
        s.name = name();
        // active is spelled out because it alone carries a constraint, which limits the integer to
        // 0 or 1. Both dates are kept as text and the update interval as an integer.
        s.columns = {
            text("id", false),
            text("type", false),
            DbColumn{QStringLiteral("active"),
                     QStringLiteral("INTEGER"),
                     false,
                     {},
                     QStringLiteral("\"active\" IN (0, 1)")},
            text("name", false),
            text("url", true),
            text("last_update", false),
            integer("update_interval", true),
            integer("upload", true),
            integer("download", true),
            integer("total", true),
            text("expire", true),
            text("web_page_url", true),
            text("support_url", true),
            text("populated_headers", true),
            text("profile_override", true),
            text("user_override", true),
        };
        s.primaryKey = {QStringLiteral("id")};
        return s;
    }();
    return value;
}

tl::expected<ProfileEntry, DbError> ProfileEntriesTable::map(const DbRow& row,
                                                             const QString& prefix) {
    auto col = [&prefix](const char* column) { return rowmapping::column(prefix, column); };
    ProfileEntry e;
    DbError error;
    // While this is true, error holds nothing of meaning; the first failure sets both.
    bool ok = true;
    // Takes the value of a reader or keeps its first error.
    auto take = [&](auto&& result, auto& field) {
        // The reader has already run when take is called, so columns after a failure are still
        // read, but their values and errors are dropped. If both type and name fail, the caller
        // gets the error for type.
        if (!ok) {
            return;
        }
        if (result) {
            field = *std::move(result);
        } else {
            ok = false;
            error = result.error();
        }
    };
    take(row.text(col("id")), e.id);
    // An unknown type name becomes a mapping error within the same chain, so take handles it just
    // like a failed read. When the read itself fails, the name lookup is skipped and the read's
    // error goes through.
    take(row.text(col("type"))
             .and_then([&](const QString& typeName) -> tl::expected<ProfileType, DbError> {
                 if (const auto type = profileTypeFromName(typeName)) {
                     return *type;
                 }
                 return tl::make_unexpected(
                     DbError{DbErrorKind::mapping,
                             QStringLiteral("not a ProfileType name: %1").arg(typeName),
                             std::nullopt, col("type")});
             }),
         e.type);
    take(row.boolean(col("active")), e.active);
    take(row.text(col("name")), e.name);
    take(row.optionalText(col("url")), e.url);
    take(row.dateTime(col("last_update")), e.lastUpdate);
    take(row.optionalDuration(col("update_interval")), e.updateInterval);
    take(row.optionalInteger(col("upload")), e.upload);
    take(row.optionalInteger(col("download")), e.download);
    take(row.optionalInteger(col("total")), e.total);
    take(row.optionalDateTime(col("expire")), e.expire);
    take(row.optionalText(col("web_page_url")), e.webPageUrl);
    take(row.optionalText(col("support_url")), e.supportUrl);
    take(row.optionalText(col("populated_headers")), e.populatedHeaders);
    take(row.optionalText(col("profile_override")), e.profileOverride);
    take(row.optionalText(col("user_override")), e.userOverride);
    // After a failure e is only partly filled, so it is given up as a whole.
    if (!ok) {
        return tl::make_unexpected(error);
    }
    return e;
}

tl::expected<std::vector<ProfileEntry>, DbError> ProfileEntriesTable::mapAll(
    const std::vector<DbRow>& rows, const QString& prefix) {
    return rowmapping::mapAll<ProfileEntry>(rows, prefix, &ProfileEntriesTable::map);
}

tl::expected<void, DbError> ProfileEntriesTable::validate(const ProfileEntriesCompanion& c,
                                                          bool inserting) {
    // With inserting false the presence checks below all pass, so an update may carry just the
    // columns it changes.
    TableCheck check(inserting);
    check.required(QStringLiteral("id"), c.id.present());
    check.required(QStringLiteral("type"), c.type.present());
    check.required(QStringLiteral("active"), c.active.present());
    check.required(QStringLiteral("name"), c.name.present());
    check.required(QStringLiteral("last_update"), c.lastUpdate.present());
    // An absent name has no value to measure, so presence is tested first. A present empty name
    // has size 0, below 1, and is refused on insert and update alike.
    if (c.name.present()) {
        check.minLength(QStringLiteral("name"), c.name.value(), 1);
    }
    return check.result();
}

}  // namespace velqor
