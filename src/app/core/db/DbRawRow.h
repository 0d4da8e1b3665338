#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/db/DbRow.h"
#include "core/db/SqlValue.h"

struct sqlite3_stmt;

namespace velqor {

// The current row of a statement that is being stepped, read in place from
// SQLite without converting anything. Valid only inside the callback it is
// handed to (the next step replaces it); toRow() copies it into a DbRow.
class DbRawRow {
  public:
    DbRawRow(sqlite3_stmt* statement, std::shared_ptr<const QStringList> columns);

    int size() const { return static_cast<int>(columns_->size()); }
    const QStringList& columns() const { return *columns_; }
    // The position of the column with that name, or -1.
    int indexOf(const QString& column) const { return columns_->indexOf(column); }

    bool isText(int index) const;
    // The text of a text column as the UTF-8 bytes SQLite holds; empty for
    // any other kind.
    QByteArrayView utf8(int index) const;
    // The value converted, as DbRow holds it.
    SqlValue value(int index) const;
    DbRow toRow() const;

    // Appends the kind and exact bytes of every value to `out`. Two rows give
    // the same bytes exactly when their values are equal, kinds included.
    void appendEncoded(QByteArray& out) const;
    // The same encoding for converted values (text as UTF-8).
    static void appendEncoded(const std::vector<SqlValue>& values, QByteArray& out);

  private:
    sqlite3_stmt* statement_;
    std::shared_ptr<const QStringList> columns_;
};

}  // namespace velqor
