/*
 * Brings a database file to the current schema version. prepare reads the stored version and
 * either creates the tables or walks through the upgrade steps. The walk handles one version at a
 * time: it switches foreign keys off if they were on, runs the step and records its version in one
 * transaction, then switches them on again. Steps take table shapes from the fixed SchemaN
 * snapshots, while a new file uses the current table classes. Errors travel up as values, and the
 * first one ends the run.
 */
#include "core/db/migration/DbMigration.h"

#include "core/db/DbConnection.h"
#include "core/db/SqlIdentifier.h"
#include "core/db/migration/Schema2.h"
#include "core/db/migration/Schema3.h"
#include "core/db/migration/Schema4.h"
#include "core/db/migration/Schema5.h"
#include "core/db/tables/AppProxyEntriesTable.h"
#include "core/db/tables/ProfileEntriesTable.h"

namespace velqor {

namespace {

// Runs a statement whose result is not needed, keeping just success or the error.
tl::expected<void, DbError> exec(DbConnection& c, const QString& sql,
                                 const SqlParams& params = {}) {
    auto done = c.execute(sql, params);
    if (!done) {
        return tl::make_unexpected(done.error());
    }
    return {};
}

// Checking first lets a step run on a file that already has the column, where ALTER TABLE would
// fail. The column must be listed in the given table, since its definition is taken from there.
tl::expected<void, DbError> addColumnIfMissing(DbConnection& c, const TableSchema& table,
                                               const QString& column) {
    auto exists = c.columnExists(table.name, column);
    if (!exists) {
        return tl::make_unexpected(exists.error());
    }
    if (*exists) {
        return {};
    }
    return exec(c, QStringLiteral("ALTER TABLE ") + quoteSqlIdentifier(table.name) +
                       QStringLiteral(" ADD COLUMN ") + table.column(column)->definitionSql() +
                       QLatin1Char(';'));
}

// An error already of the migration kind passes unchanged, so "Unknown migration from 7" keeps its
// text and no message is prefixed twice.
DbError asMigrationError(DbError error, int from) {
    if (error.kind != DbErrorKind::migration) {
        error.message = QStringLiteral("migration from %1 failed: %2").arg(from).arg(error.message);
        error.kind = DbErrorKind::migration;
    }
    return error;
}

}  // namespace

tl::expected<void, DbError> DbMigration::prepare(DbConnection& c) {
    auto stored = c.userVersion();
    if (!stored) {
        DbError error = stored.error();
        // Failures to read the version or to create the tables count as open errors; failures
        // during an upgrade count as migration errors.
        error.kind = DbErrorKind::open;
        return tl::make_unexpected(error);
    }
    const int version = *stored;
    if (version == schemaVersion) {
        return {};
    }
    // SQLite reports 0 for a file whose user version was never set.
    if (version == 0) {
        // Tables and version number belong to one transaction, so a failure cannot leave tables
        // behind in a file still marked 0.
        auto created = c.transaction([&c]() -> tl::expected<void, DbError> {
            if (auto made = onCreate(c); !made) {
                return made;
            }
            return c.setUserVersion(schemaVersion);
        });
        if (!created) {
            DbError error = created.error();
            error.kind = DbErrorKind::open;
            return tl::make_unexpected(error);
        }
        return {};
    }
    // With a stored version above schemaVersion the loop inside does not run. A negative one
    // enters it and fails as an unknown migration.
    if (auto upgraded = stepByStep(c, version, schemaVersion); !upgraded) {
        return upgraded;
    }
    // Also a file of a later version (above 5) is marked 5; its tables stay as they are.
    if (auto marked = c.setUserVersion(schemaVersion); !marked) {
        return tl::make_unexpected(asMigrationError(marked.error(), version));
    }
    return {};
}

tl::expected<void, DbError> DbMigration::onCreate(DbConnection& c) {
    // These are the current schemas, not snapshots. Changing one affects new files alone; existing
    // files need a new step and a higher schemaVersion.
    for (const auto* table : {&ProfileEntriesTable::schema(), &AppProxyEntriesTable::schema()}) {
        if (auto made = exec(c, table->createSql(true)); !made) {
            return made;
        }
    }
    return {};
}

tl::expected<void, DbError> DbMigration::stepByStep(DbConnection& c, int from, int to) {
    int version = from;
    while (version < to) {
        // Foreign keys cannot be switched inside a transaction; the rebuild
        // of a table needs them off.
        auto foreignKeys = c.select(QStringLiteral("PRAGMA foreign_keys;"));
        if (!foreignKeys) {
            return tl::make_unexpected(asMigrationError(foreignKeys.error(), version));
        }
        // No row, or a value that is not an integer, counts as off. The setting is remembered so
        // that a connection that had foreign keys off keeps them off.
        const bool foreignKeysOn =
            !foreignKeys->empty() && foreignKeys->front().at(0).integer().value_or(0) != 0;
        if (foreignKeysOn) {
            (void)c.execute(QStringLiteral("PRAGMA foreign_keys = OFF;"));
        }
        const int current = version;
        auto next = c.transaction([&c, current]() -> tl::expected<int, DbError> {
            auto reached = migrationSteps(c, current);
            if (!reached) {
                return reached;
            }
            // Recording the version inside the transaction ties it to the step's changes: after a
            // failure at version 3 the file still says 3 and the next start repeats that step.
            if (auto recorded = c.setUserVersion(*reached); !recorded) {
                return tl::make_unexpected(recorded.error());
            }
            return reached;
        });
        // This comes before the error check so that a failed step also gets foreign keys switched
        // on again.
        if (foreignKeysOn) {
            (void)c.execute(QStringLiteral("PRAGMA foreign_keys = ON;"));
        }
        if (!next) {
            return tl::make_unexpected(asMigrationError(next.error(), current));
        }
        // Each successful step returns its start plus one, so a file at version 2 passes through 3
        // and 4 to 5 and the loop ends.
        version = *next;
    }
    return {};
}

tl::expected<int, DbError> DbMigration::migrationSteps(DbConnection& c, int version) {
    tl::expected<void, DbError> done;
    // A new schema version needs a case here as well as a higher schemaVersion, or the loop in
    // stepByStep stops with the error below.
    switch (version) {
        case 1:
            done = from1To2(c);
            break;
        case 2:
            done = from2To3(c);
            break;
        case 3:
            done = from3To4(c);
            break;
        case 4:
            done = from4To5(c);
            break;
        default:
            return tl::make_unexpected(
                DbError{DbErrorKind::migration,
                        QStringLiteral("Unknown migration from %1").arg(version),
                        std::nullopt,
                        {}});
    }
    if (!done) {
        return tl::make_unexpected(done.error());
    }
    return version + 1;
}

// Rebuilds profile_entries into its version-2 shape, the new column type set
// to 'remote' for every row (SQLite's procedure for changes ALTER TABLE
// cannot make: new table, copy, drop, rename, recreate indexes and triggers).
tl::expected<void, DbError> DbMigration::from1To2(DbConnection& c) {
    const TableSchema& target = Schema2::profileEntries();
    const QString temporary = QStringLiteral("tmp_for_copy_") + target.name;

    // Read before the drop, which removes the table's indexes and triggers. Indexes SQLite makes
    // for key constraints have no SQL; the new CREATE TABLE brings its own.
    auto remembered =
        c.select(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN "
                                "('index', 'trigger', 'view') AND sql IS NOT NULL;"),
                 {target.name});
    if (!remembered) {
        return tl::make_unexpected(remembered.error());
    }
    // Without IF NOT EXISTS, a leftover table of this name stops the step instead of receiving a
    // second copy of the rows.
    if (auto made = exec(c, target.createSql(false, temporary)); !made) {
        return made;
    }
    QStringList columns;
    QStringList sources;
    for (const auto& column : target.columns) {
        columns << quoteSqlIdentifier(column.name);
        // Both lists keep the same order. The old table has no type column to read, so its place
        // in the SELECT is a parameter: "id", ?, "active" and so on, bound to 'remote' below.
        sources << (column.name == QLatin1String("type") ? QStringLiteral("?")
                                                         : quoteSqlIdentifier(column.name));
    }
    auto copied =
        exec(c,
             QStringLiteral("INSERT INTO ") + quoteSqlIdentifier(temporary) + QStringLiteral(" (") +
                 columns.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
                 sources.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                 quoteSqlIdentifier(target.name) + QLatin1Char(';'),
             {QStringLiteral("remote")});
    if (!copied) {
        return copied;
    }
    // The old table must go first, because the rename needs its name to be free.
    if (auto dropped = exec(
            c, QStringLiteral("DROP TABLE ") + quoteSqlIdentifier(target.name) + QLatin1Char(';'));
        !dropped) {
        return dropped;
    }
    if (auto renamed = exec(c, QStringLiteral("ALTER TABLE ") + quoteSqlIdentifier(temporary) +
                                   QStringLiteral(" RENAME TO ") + quoteSqlIdentifier(target.name) +
                                   QLatin1Char(';'));
        !renamed) {
        return renamed;
    }
    // Runs after the rename because the stored SQL refers to the table by its final name.
    for (const auto& row : *remembered) {
        // SQL that SQLite itself stored for the old table's indexes and triggers.
        if (auto again = exec(c, row.at(0).text().value_or(QString())); !again) {
            return again;
        }
    }
    return {};
}

tl::expected<void, DbError> DbMigration::from2To3(DbConnection& c) {
    return exec(c, Schema3::geoAssetEntries().createSql(true));
}

tl::expected<void, DbError> DbMigration::from3To4(DbConnection& c) {
    return addColumnIfMissing(c, Schema4::profileEntries(), QStringLiteral("test_url"));
}

tl::expected<void, DbError> DbMigration::from4To5(DbConnection& c) {
    const TableSchema& profiles = Schema5::profileEntries();
    if (auto dropped =
            exec(c, QStringLiteral("DROP TABLE IF EXISTS ") +
                        quoteSqlIdentifier(Schema4::geoAssetEntries().name) + QLatin1Char(';'));
        !dropped) {
        return dropped;
    }
    // A file that an earlier, non-transactional run of this step left behind
    // at version 4 already has profile_override instead of test_url; the
    // rename is then done already.
    auto hasTestUrl = c.columnExists(profiles.name, QStringLiteral("test_url"));
    auto hasOverride = c.columnExists(profiles.name, QStringLiteral("profile_override"));
    if (!hasTestUrl || !hasOverride) {
        return tl::make_unexpected(!hasTestUrl ? hasTestUrl.error() : hasOverride.error());
    }
    // The rename is skipped just when profile_override exists and test_url does not. If neither
    // exists it is still tried, so an unexpected table ends in an error rather than passing
    // unnoticed.
    if (*hasTestUrl || !*hasOverride) {
        if (auto renamed =
                exec(c, QStringLiteral("ALTER TABLE ") + quoteSqlIdentifier(profiles.name) +
                            QStringLiteral(" RENAME COLUMN \"test_url\" TO "
                                           "\"profile_override\";"));
            !renamed) {
            return renamed;
        }
    }
    // Added columns go to the end, so an upgraded file has profile_override, user_override,
    // populated_headers, while Schema5 lists populated_headers first. Code reading this table must
    // not rely on column positions.
    if (auto added = addColumnIfMissing(c, profiles, QStringLiteral("user_override")); !added) {
        return added;
    }
    if (auto added = addColumnIfMissing(c, profiles, QStringLiteral("populated_headers")); !added) {
        return added;
    }
    return exec(c, Schema5::appProxyEntries().createSql(true));
}

}  // namespace velqor
