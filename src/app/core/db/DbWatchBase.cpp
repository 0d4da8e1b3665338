/*
 * Reruns a watched query when one of its tables changes, keeping at most one run under way and
 * folding changes that arrive meanwhile into one rerun.
 */
#include "core/db/DbWatchBase.h"

#include "core/db/Db.h"

namespace velqor {

DbWatchBase::DbWatchBase(Db* db, QStringList tables) : db_(db), tables_(std::move(tables)) {
    connect(db, &Db::tablesChanged, this, &DbWatchBase::onTablesChanged);
}

DbWatchBase::~DbWatchBase() = default;

void DbWatchBase::start() {
    runNow();
}

void DbWatchBase::onTablesChanged(const QSet<QString>& tables) {
    bool touched = false;
    for (const auto& table : tables_) {
        touched = touched || tables.contains(table);
    }
    if (!touched) {
        return;
    }
    if (running_) {
        dirty_ = true;
        return;
    }
    runNow();
}

void DbWatchBase::runNow() {
    if (!db_) {
        return;
    }
    running_ = runQuery();
}

void DbWatchBase::runFinished() {
    running_ = false;
    if (dirty_) {
        // Cleared before the new run starts, so that a change arriving during that run can set it
        // again.
        dirty_ = false;
        runNow();
    }
}

}  // namespace velqor
