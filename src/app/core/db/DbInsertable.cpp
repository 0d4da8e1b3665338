/*
 * Collects column writes in call order without merging them, so a column set twice has two
 * entries.
 */
#include "core/db/DbInsertable.h"

namespace velqor {

DbInsertable& DbInsertable::set(const QString& column, SqlValue value) {
    writes_.push_back(Write{column, std::move(value)});
    return *this;
}

DbInsertable& DbInsertable::setExpression(const QString& column, SqlExpression expression) {
    writes_.push_back(Write{column, std::move(expression)});
    return *this;
}

// Answers the first match; a later set or setExpression may reallocate the list and invalidate the
// pointer.
const DbInsertable::Write* DbInsertable::find(const QString& column) const {
    for (const auto& w : writes_) {
        if (w.column == column) {
            return &w;
        }
    }
    return nullptr;
}

}  // namespace velqor
