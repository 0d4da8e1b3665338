#pragma once

#include <QString>
#include <variant>
#include <vector>

#include "core/db/SqlExpression.h"
#include "core/db/SqlValue.h"

namespace velqor {

// The column values of one insert or update, in order: each column is set
// either to a bound value or to an SQL expression of this program's own.
// Companions turn their present slots into one of these.
class DbInsertable {
  public:
    struct Write {
        QString column;
        std::variant<SqlValue, SqlExpression> value;

        friend bool operator==(const Write&, const Write&) = default;
    };

    DbInsertable& set(const QString& column, SqlValue value);
    DbInsertable& setExpression(const QString& column, SqlExpression expression);

    const std::vector<Write>& writes() const { return writes_; }
    bool isEmpty() const { return writes_.empty(); }
    const Write* find(const QString& column) const;

    friend bool operator==(const DbInsertable&, const DbInsertable&) = default;

  private:
    std::vector<Write> writes_;
};

}  // namespace velqor
