/*
 * Stamps each change with a growing count, which readers compare with the count they noted when
 * reading.
 */
#include "core/db/DbChangeLog.h"

namespace velqor {

void DbChangeLog::noteRow(const QString& table, qint64 rowid) {
    Table& t = tables_[table];
    ++count_;
    // A full record is dropped whole and allAt stands in for it; a row already recorded only gets
    // a new stamp and needs no room.
    if (t.rows.size() >= kRowLimit && !t.rows.contains(rowid)) {
        t.rows.clear();
        t.allAt = count_;
        return;
    }
    t.rows.insert(rowid, count_);
}

bool DbChangeLog::tableChangedSince(const QString& table, quint64 since) const {
    if (allAt_ > since) {
        return true;
    }
    const auto t = tables_.constFind(table);
    return t != tables_.constEnd() && t->allAt > since;
}

bool DbChangeLog::rowChangedSince(const QString& table, qint64 rowid, quint64 since) const {
    if (allAt_ > since) {
        return true;
    }
    const auto t = tables_.constFind(table);
    if (t == tables_.constEnd()) {
        return false;
    }
    return t->allAt > since || t->rows.value(rowid, 0) > since;
}

}  // namespace velqor
