/*
 * Picks a value's log text at compile time from its type, so just the matching branch is
 * instantiated. The order of branches matters: specific types come before the general QDebug
 * fallback, and a type that cannot be streamed ends with its type name. Optionals have their own
 * specialization, which hands the contained value back to the primary template.
 */
#pragma once

#include <QDebug>
#include <QString>
#include <chrono>
#include <optional>

#include "core/model/OptionalRange.h"
#include "core/preferences/PreferenceConverters.h"
#include "core/preferences/PreferenceTypeName.h"

namespace velqor {

// The text form of a preference value in log lines.
template <typename T>
struct PreferenceValueText {
    static QString of(const T& value) {
        // Tested before the integral branch, since bool is also integral and true would print as
        // "1".
        if constexpr (std::is_same_v<T, bool>) {
            return value ? QStringLiteral("true") : QStringLiteral("false");
        } else if constexpr (std::is_integral_v<T>) {
            return QString::number(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            return PreferenceConverters::realText(value);
        } else if constexpr (std::is_same_v<T, QString>) {
            return value;
        } else if constexpr (std::is_same_v<T, QStringList>) {
            return QLatin1Char('[') + value.join(QStringLiteral(", ")) + QLatin1Char(']');
        } else if constexpr (NamedEnum<T>) {
            return enumName(value);
        } else if constexpr (std::is_same_v<T, QSizeF>) {
            return PreferenceConverters::sizeToText(value);
        } else if constexpr (std::is_same_v<T, QPointF>) {
            return PreferenceConverters::pointToText(value);
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            return PreferenceConverters::dateTimeToText(value);
        } else if constexpr (std::is_same_v<T, OptionalRange>) {
            return value.format();
        } else if constexpr (std::is_same_v<T, std::chrono::microseconds>) {
            // The cast truncates towards zero, so 1,500,000 microseconds print as "1s".
            return QStringLiteral("%1s").arg(
                std::chrono::duration_cast<std::chrono::seconds>(value).count());
        } else if constexpr (requires(QDebug debug, const T& v) { debug << v; }) {
            QString text;
            // The temporary QDebug is destroyed at the end of this statement, so its output is in
            // text before the return.
            QDebug(&text).noquote().nospace() << value;
            return text;
        } else {
            return QStringLiteral("Instance of ") + PreferenceTypeName<T>::get();
        }
    }
};

template <typename T>
struct PreferenceValueText<std::optional<T>> {
    static QString of(const std::optional<T>& value) {
        return value ? PreferenceValueText<T>::of(*value) : QStringLiteral("null");
    }
};

}  // namespace velqor
