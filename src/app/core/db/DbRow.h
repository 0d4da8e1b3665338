#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <tl/expected.hpp>
#include <vector>

#include "core/db/DbError.h"
#include "core/db/SqlValue.h"

namespace velqor {

// One selected row: its values by position and by column name. The readers
// below fail with a mapping error when the column is missing, holds NULL
// where a value is required, or holds a value of another kind.
class DbRow {
  public:
    DbRow() = default;
    DbRow(std::shared_ptr<const QStringList> columns, std::vector<SqlValue> values);

    int size() const { return static_cast<int>(values_.size()); }
    const QStringList& columns() const;
    const SqlValue& at(int index) const { return values_.at(static_cast<size_t>(index)); }
    const std::vector<SqlValue>& values() const { return values_; }
    // Moves the values out, leaving the row empty.
    std::vector<SqlValue> takeValues() { return std::move(values_); }
    // The value of the column with that name, or nullptr.
    const SqlValue* find(const QString& column) const;

    tl::expected<QString, DbError> text(const QString& column) const;
    tl::expected<std::optional<QString>, DbError> optionalText(const QString& column) const;
    tl::expected<qint64, DbError> integer(const QString& column) const;
    tl::expected<std::optional<qint64>, DbError> optionalInteger(const QString& column) const;
    // 0 is false, any other integer is true.
    tl::expected<bool, DbError> boolean(const QString& column) const;
    // Date-times stored as text (see DateTimeTextConverter).
    tl::expected<QDateTime, DbError> dateTime(const QString& column) const;
    tl::expected<std::optional<QDateTime>, DbError> optionalDateTime(const QString& column) const;
    // Durations stored as whole seconds (see DurationTypeConverter).
    tl::expected<std::optional<std::chrono::microseconds>, DbError> optionalDuration(
        const QString& column) const;

    friend bool operator==(const DbRow& a, const DbRow& b) {
        return a.columns() == b.columns() && a.values_ == b.values_;
    }

  private:
    tl::expected<const SqlValue*, DbError> lookup(const QString& column) const;

    std::shared_ptr<const QStringList> columns_;
    std::vector<SqlValue> values_;
};

}  // namespace velqor
