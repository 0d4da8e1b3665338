#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "core/model/OptionalRange.h"
#include "core/utils/EnumNames.h"

namespace velqor {

// The text forms of field values in the text forms of the document types:
// booleans and numbers as themselves, texts unquoted, none as "null", lists
// as "[a, b]", enumerations as "<Type>.<name>", ranges as
// "OptionalRange(min: 10, max: 30)" and durations as "H:MM:SS.micros".
class SingboxValueText {
  public:
    static QString of(bool value) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }
    static QString of(int value) { return QString::number(value); }
    static QString of(const QString& value) { return value; }
    static QString of(const std::optional<QString>& value) {
        return value ? *value : QStringLiteral("null");
    }
    static QString of(const QStringList& value) {
        return QLatin1Char('[') + value.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    static QString of(const OptionalRange& value);
    static QString of(std::chrono::microseconds value);
    template <NamedEnum E>
    static QString of(E value) {
        return enumTypeName<E>() + QLatin1Char('.') + enumName(value);
    }
    // A secret text: "<hidden>" unless it is empty, so that a text form never
    // carries a credential.
    static QString secret(const QString& value) {
        return value.isEmpty() ? QString() : QStringLiteral("<hidden>");
    }
};

}  // namespace velqor
