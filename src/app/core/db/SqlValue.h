#pragma once

#include <QByteArray>
#include <QString>
#include <concepts>
#include <optional>
#include <variant>
#include <vector>

namespace velqor {

// One SQLite value: NULL, an integer, a real, a text or a blob. Used both for
// bound statement parameters and for the columns of a selected row.
class SqlValue {
  public:
    using Storage = std::variant<std::monostate, qint64, double, QString, QByteArray>;

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(bool value) : storage_(qint64(value ? 1 : 0)) {}
    template <std::integral I>
    requires(!std::same_as<I, bool>) SqlValue(I value) : storage_(static_cast<qint64>(value)) {}
    SqlValue(double value) : storage_(value) {}
    SqlValue(const QString& value) : storage_(value) {}
    SqlValue(const char* value) : storage_(QString::fromUtf8(value)) {}
    SqlValue(const QByteArray& value) : storage_(value) {}
    // An absent optional is NULL.
    template <typename T>
    SqlValue(const std::optional<T>& value) {
        if (value) {
            *this = SqlValue(*value);
        }
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(storage_); }
    bool isInteger() const { return std::holds_alternative<qint64>(storage_); }
    bool isReal() const { return std::holds_alternative<double>(storage_); }
    bool isText() const { return std::holds_alternative<QString>(storage_); }
    bool isBlob() const { return std::holds_alternative<QByteArray>(storage_); }

    // The value when it has that kind, nothing otherwise.
    std::optional<qint64> integer() const;
    std::optional<double> real() const;
    std::optional<QString> text() const;
    std::optional<QByteArray> blob() const;

    const Storage& storage() const { return storage_; }

    // Text form for messages: "null", the number, or the text itself.
    QString toString() const;
    // The SQLite name of the value's kind: "null", "integer", "real", "text", "blob".
    QString kindName() const;

    friend bool operator==(const SqlValue&, const SqlValue&) = default;

  private:
    Storage storage_;
};

using SqlParams = std::vector<SqlValue>;

}  // namespace velqor
