/*
 * Runs the checks in the order the caller makes them and keeps the first failure for result to
 * return; later checks still run but cannot replace it.
 */
#include "core/db/tables/TableCheck.h"

namespace velqor {

void TableCheck::required(const QString& column, bool present) {
    if (inserting_ && !present) {
        fail(column, QStringLiteral("This value was required, but isn't present."));
    }
}

void TableCheck::minLength(const QString& column, const QString& value, int minLength) {
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (value.size() < minLength) {
        fail(column, QStringLiteral("Must at least be %1 characters long.").arg(minLength));
    }
}

void TableCheck::fail(const QString& column, const QString& message) {
    if (!error_) {
        error_ = DbError{DbErrorKind::invalidData, message, std::nullopt, column};
    }
}

tl::expected<void, DbError> TableCheck::result() const {
    if (error_) {
        return tl::make_unexpected(*error_);
    }
    return {};
}

}  // namespace velqor
