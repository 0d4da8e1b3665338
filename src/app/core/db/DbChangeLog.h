#pragma once

#include <QHash>
#include <QString>

namespace velqor {

// Which rows of which tables a connection changed, for readers that keep
// what they read and want to read again only what changed (DbRowMemo).
//
// count() grows with every row inserted, updated or deleted in a rowid
// table (SQLite's update hook) and with every event after which a row may
// differ from what was read before without such a change being seen: the
// connection opening or closing, a rollback, a schema change, a commit by
// another connection. A reader notes count() when it reads and later asks
// whether a row changed since. The answer errs on the side of "changed":
// rows of a rolled-back change, and every row once a table's record grows
// past its limit, count as changed.
class DbChangeLog {
  public:
    quint64 count() const { return count_; }

    // A row was inserted, updated or deleted.
    void noteRow(const QString& table, qint64 rowid);
    // Any row of any table may have changed.
    void noteAll() { allAt_ = ++count_; }

    // Whether every row of the table counts as changed after `since`.
    bool tableChangedSince(const QString& table, quint64 since) const;
    // Whether the row may have changed after `since`.
    bool rowChangedSince(const QString& table, qint64 rowid, quint64 since) const;

    // Rows remembered per table; past it the table's record starts over and
    // all its rows count as changed.
    static constexpr qsizetype kRowLimit = 1 << 16;

  private:
    struct Table {
        quint64 allAt = 0;
        QHash<qint64, quint64> rows;  // rowid -> count at its latest change
    };

    quint64 count_ = 0;
    quint64 allAt_ = 0;
    QHash<QString, Table> tables_;
};

}  // namespace velqor
