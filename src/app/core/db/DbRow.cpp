/*
 * Reads typed values out of a selected row by column name and turns a mismatch into a mapping
 * error that carries that name. Each typed reader goes through lookup(), which wraps find(); the
 * optional readers for text and integers then check the kind and pass NULL on as nullopt. text(),
 * integer() and dateTime() build on their optional forms and add the NULL check, while dates and
 * durations are converted from the text or integer read first. A failure at one stage skips the
 * later ones and reaches the caller unchanged.
 */
#include "core/db/DbRow.h"

#include "core/db/converters/DateTimeTextConverter.h"
#include "core/db/converters/DurationTypeConverter.h"

namespace velqor {

namespace {

DbError mappingError(const QString& column, const QString& message) {
    return DbError{DbErrorKind::mapping, message, std::nullopt, column};
}

// With "integer" expected and a text value found, the message reads "expected integer, found
// text".
DbError kindError(const QString& column, const QString& expected, const SqlValue& value) {
    return mappingError(column,
                        QStringLiteral("expected %1, found %2").arg(expected, value.kindName()));
}

// columns() returns a reference, so a row built without a name list needs a list that outlives the
// call.
const QStringList& emptyColumns() {
    static const QStringList empty;
    return empty;
}

}  // namespace

DbRow::DbRow(std::shared_ptr<const QStringList> columns, std::vector<SqlValue> values)
    : columns_(std::move(columns)), values_(std::move(values)) {}

const QStringList& DbRow::columns() const {
    return columns_ ? *columns_ : emptyColumns();
}

// The match is case-sensitive and the first of duplicate names wins. The pointer leads into
// values_, so it holds only while the row lives and its values stay in place.
const SqlValue* DbRow::find(const QString& column) const {
    const int index = columns().indexOf(column);
    // Names and values can differ in number: takeValues() empties the values but keeps the names,
    // so a name found at index 2 with size 0 must give nullptr rather than read past the end.
    if (index < 0 || index >= size()) {
        return nullptr;
    }
    return &values_[static_cast<size_t>(index)];
}

tl::expected<const SqlValue*, DbError> DbRow::lookup(const QString& column) const {
    const SqlValue* value = find(column);
    if (value == nullptr) {
        return tl::make_unexpected(
            mappingError(column, QStringLiteral("no such column in the row")));
    }
    return value;
}

tl::expected<std::optional<QString>, DbError> DbRow::optionalText(const QString& column) const {
    return lookup(column).and_then(
        [&](const SqlValue* v) -> tl::expected<std::optional<QString>, DbError> {
            if (v->isNull()) {
                return std::nullopt;
            }
            // text() on a value of another kind gives nullopt, which would pass for NULL, so the
            // kind is checked first.
            if (!v->isText()) {
                return tl::make_unexpected(kindError(column, QStringLiteral("text"), *v));
            }
            return v->text();
        });
}

tl::expected<QString, DbError> DbRow::text(const QString& column) const {
    return optionalText(column).and_then(
        [&](const std::optional<QString>& v) -> tl::expected<QString, DbError> {
            if (!v) {
                return tl::make_unexpected(mappingError(column, QStringLiteral("unexpected NULL")));
            }
            return *v;
        });
}

tl::expected<std::optional<qint64>, DbError> DbRow::optionalInteger(const QString& column) const {
    return lookup(column).and_then(
        [&](const SqlValue* v) -> tl::expected<std::optional<qint64>, DbError> {
            if (v->isNull()) {
                return std::nullopt;
            }
            if (!v->isInteger()) {
                return tl::make_unexpected(kindError(column, QStringLiteral("integer"), *v));
            }
            return v->integer();
        });
}

tl::expected<qint64, DbError> DbRow::integer(const QString& column) const {
    return optionalInteger(column).and_then(
        [&](const std::optional<qint64>& v) -> tl::expected<qint64, DbError> {
            if (!v) {
                return tl::make_unexpected(mappingError(column, QStringLiteral("unexpected NULL")));
            }
            return *v;
        });
}

// NULL fails here as it does in integer(); it is not read as false.
tl::expected<bool, DbError> DbRow::boolean(const QString& column) const {
    return integer(column).map([](qint64 v) { return v != 0; });
}

tl::expected<std::optional<QDateTime>, DbError> DbRow::optionalDateTime(
    const QString& column) const {
    return optionalText(column).and_then(
        [&](const std::optional<QString>& v) -> tl::expected<std::optional<QDateTime>, DbError> {
            if (!v) {
                return std::nullopt;
            }
            auto parsed = DateTimeTextConverter::fromSql(*v);
            if (!parsed) {
                return tl::make_unexpected(mappingError(column, parsed.error()));
            }
            return *parsed;
        });
}

tl::expected<QDateTime, DbError> DbRow::dateTime(const QString& column) const {
    return optionalDateTime(column).and_then(
        [&](const std::optional<QDateTime>& v) -> tl::expected<QDateTime, DbError> {
            if (!v) {
                return tl::make_unexpected(mappingError(column, QStringLiteral("unexpected NULL")));
            }
            return *v;
        });
}

tl::expected<std::optional<std::chrono::microseconds>, DbError> DbRow::optionalDuration(
    const QString& column) const {
    // Unlike optionalDateTime(), this hands the optional over whole, so the converter itself
    // decides what NULL becomes.
    return optionalInteger(column).and_then(
        [&](const std::optional<qint64>& v)
            -> tl::expected<std::optional<std::chrono::microseconds>, DbError> {
            auto converted = DurationTypeConverter::fromSql(v);
            if (!converted) {
                return tl::make_unexpected(mappingError(column, converted.error()));
            }
            return *converted;
        });
}

}  // namespace velqor
