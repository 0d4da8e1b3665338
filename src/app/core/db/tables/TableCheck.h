#pragma once

#include <QString>
#include <optional>
#include <tl/expected.hpp>

#include "core/db/DbError.h"

namespace velqor {

// Collects the first failure of a companion's integrity check.
class TableCheck {
  public:
    explicit TableCheck(bool inserting) : inserting_(inserting) {}

    // On insert the column's value must be present.
    void required(const QString& column, bool present);
    // A text shorter than minLength characters is refused.
    void minLength(const QString& column, const QString& value, int minLength);

    tl::expected<void, DbError> result() const;

  private:
    void fail(const QString& column, const QString& message);

    bool inserting_;
    std::optional<DbError> error_;
};

}  // namespace velqor
