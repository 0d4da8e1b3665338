#pragma once

#include <cxxabi.h>
#include <QDebug>
#include <QMetaEnum>
#include <QObject>
#include <QString>
#include <QStringList>
#include <concepts>
#include <cstdlib>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

namespace velqor {

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};
template <class T>
struct IsList<QList<T>> : std::true_type {};

inline QString typeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
}
}  // namespace detail

// The text form of a holder's value, as the provider observer writes it:
// a member toString() when the type has one, else a free toText(value)
// found next to the type (the hook for enumerations); "null" for an empty optional;
// lists as "[a, b]"; numbers, booleans and texts as themselves; Q_ENUM values
// by name; otherwise what QDebug prints, or "Instance of '<type>'".
template <class T>
QString describeValue(const T& value) {
    if constexpr (requires(const T& v) {
                      { v.toString() } -> std::convertible_to<QString>;
                  }) {
        return QString(value.toString());
    } else if constexpr (requires(const T& v) {
                             { toText(v) } -> std::convertible_to<QString>;
                         }) {
        return QString(toText(value));
    } else if constexpr (std::is_same_v<T, std::monostate>) {
        return QStringLiteral("null");
    } else if constexpr (detail::IsOptional<T>::value) {
        return value ? describeValue(*value) : QStringLiteral("null");
    } else if constexpr (std::is_same_v<T, QString>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_arithmetic_v<T>) {
        return QString::number(value);
    } else if constexpr (std::is_enum_v<T>) {
        if constexpr (QtPrivate::IsQEnumHelper<T>::Value) {
            if (const char* key = QMetaEnum::fromType<T>().valueToKey(static_cast<int>(value))) {
                return QString::fromLatin1(key);
            }
        }
        return QString::number(static_cast<qint64>(value));
    } else if constexpr (detail::IsList<T>::value) {
        QStringList parts;
        for (const auto& item : value) {
            parts << describeValue(item);
        }
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    } else if constexpr (std::is_pointer_v<T> &&
                         std::is_base_of_v<QObject, std::remove_cv_t<std::remove_pointer_t<T>>>) {
        return value ? QStringLiteral("Instance of '%1'")
                           .arg(QString::fromLatin1(value->metaObject()->className()))
                     : QStringLiteral("null");
    } else if constexpr (requires(QDebug d, const T& v) { d << v; }) {
        QString text;
        QDebug(&text).noquote().nospace() << value;
        return text;
    } else {
        return QStringLiteral("Instance of '%1'").arg(detail::typeName(typeid(T)));
    }
}

}  // namespace velqor
