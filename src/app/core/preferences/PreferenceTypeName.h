#pragma once

#include <cxxabi.h>
#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <typeinfo>

#include "core/utils/EnumNames.h"

namespace velqor {

// The name of a preference's value or stored type in log lines and logger
// names: the store's kind names for the five stored kinds, the enumeration's
// own name, "T?" for an optional, and the C++ name for anything else.
template <typename T>
struct PreferenceTypeName {
    static QString get() {
        if constexpr (std::is_same_v<T, bool>) {
            return QStringLiteral("bool");
        } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, qint64>) {
            return QStringLiteral("int");
        } else if constexpr (std::is_same_v<T, double>) {
            return QStringLiteral("double");
        } else if constexpr (std::is_same_v<T, QString>) {
            return QStringLiteral("String");
        } else if constexpr (std::is_same_v<T, QStringList>) {
            return QStringLiteral("List<String>");
        } else if constexpr (NamedEnum<T>) {
            return enumTypeName<T>();
        } else if constexpr (std::is_same_v<T, std::chrono::microseconds>) {
            return QStringLiteral("Duration");
        } else {
            int status = 0;
            std::unique_ptr<char, void (*)(void*)> demangled(
                abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
            auto name = QString::fromLatin1(status == 0 ? demangled.get() : typeid(T).name());
            name.remove(QStringLiteral("velqor::"));
            return name;
        }
    }
};

template <typename T>
struct PreferenceTypeName<std::optional<T>> {
    static QString get() { return PreferenceTypeName<T>::get() + QLatin1Char('?'); }
};

}  // namespace velqor
