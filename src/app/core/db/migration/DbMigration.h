#pragma once

#include <QString>
#include <tl/expected.hpp>

#include "core/db/DbError.h"

namespace velqor {

class DbConnection;

// The database's migration strategy: a new file gets every current table, an
// older one is upgraded one version at a time. Each step runs in its own
// transaction together with the recording of its target version, so an
// interrupted or failed step leaves the file at its previous version,
// unchanged.
class DbMigration {
  public:
    static constexpr int schemaVersion = 5;

    // After the file is opened: reads the stored version; 0 creates the
    // tables, another value but 5 runs stepByStep; then records 5.
    static tl::expected<void, DbError> prepare(DbConnection& connection);

    // Creates profile_entries and app_proxy_entries (IF NOT EXISTS), in that order.
    static tl::expected<void, DbError> onCreate(DbConnection& connection);

    // Runs the steps from `from` up to `to`, recording each step's target as
    // the user version in the step's transaction.
    static tl::expected<void, DbError> stepByStep(DbConnection& connection, int from, int to);

    // Runs the step from `version` (1 to 4) and answers the next version;
    // any other version fails with "Unknown migration from <n>". The caller
    // provides the transaction.
    static tl::expected<int, DbError> migrationSteps(DbConnection& connection, int version);

  private:
    static tl::expected<void, DbError> from1To2(DbConnection& connection);
    static tl::expected<void, DbError> from2To3(DbConnection& connection);
    static tl::expected<void, DbError> from3To4(DbConnection& connection);
    static tl::expected<void, DbError> from4To5(DbConnection& connection);
};

}  // namespace velqor
