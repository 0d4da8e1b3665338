#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/DbValue.h"
#include "core/model/AppProxyMode.h"
#include "core/model/ProfileType.h"

// Text forms of row and companion fields, for log lines: "null" for an
// absent optional, "Value(<v>)" or "Value.absent()" for a companion slot.
namespace velqor::rowtext {

QString of(const QString& value);
QString of(bool value);
QString of(qint64 value);
// "2024-03-01 10:20:30.000", with "Z" appended for UTC.
QString of(const QDateTime& value);
// "H:MM:SS.ffffff", with a leading "-" when negative.
QString of(std::chrono::microseconds value);
QString of(ProfileType value);
QString of(AppProxyMode value);

template <typename T>
QString of(const std::optional<T>& value) {
    return value ? of(*value) : QStringLiteral("null");
}

template <typename T>
QString of(const DbValue<T>& slot) {
    return slot.present() ? QStringLiteral("Value(") + of(slot.value()) + QLatin1Char(')')
                          : QStringLiteral("Value.absent()");
}

// A subscription link as log lines may show it (see redactLink).
std::optional<QString> link(const std::optional<QString>& url);
DbValue<std::optional<QString>> link(const DbValue<std::optional<QString>>& url);

// One field of a record: its name and its text.
using Field = std::pair<const char*, QString>;

// "<type>(<name>: <value>, ...)"
QString record(const char* type, const std::vector<Field>& fields);

// Same instant and both UTC or both not: the equality of the rows' date-times.
bool sameDateTime(const QDateTime& a, const QDateTime& b);
bool sameDateTime(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b);
size_t hashDateTime(const std::optional<QDateTime>& value, size_t seed);

}  // namespace velqor::rowtext
