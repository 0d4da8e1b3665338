#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace velqor {

// The names of an enumeration's values, in declaration order. Specialise it
// next to the enumeration:
//
//   template <> struct EnumNames<AppThemeMode> {
//       static constexpr std::string_view typeName = "AppThemeMode";
//       static constexpr std::array entries{std::pair{AppThemeMode::system,
//       std::string_view("system")}, ...};
//   };
template <typename E>
struct EnumNames;

template <typename E>
concept NamedEnum = requires {
    EnumNames<E>::typeName;
    EnumNames<E>::entries;
};

template <NamedEnum E>
QString enumTypeName() {
    const auto name = EnumNames<E>::typeName;
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

template <NamedEnum E>
QString enumName(E value) {
    for (const auto& [candidate, name] : EnumNames<E>::entries) {
        if (candidate == value) {
            return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        }
    }
    return {};
}

// The value named exactly `name`, or none.
template <NamedEnum E>
std::optional<E> enumFromName(QStringView name) {
    for (const auto& [candidate, text] : EnumNames<E>::entries) {
        if (name == QLatin1String(text.data(), static_cast<qsizetype>(text.size()))) {
            return candidate;
        }
    }
    return std::nullopt;
}

template <NamedEnum E>
constexpr auto enumValues() {
    constexpr auto& entries = EnumNames<E>::entries;
    std::array<E, entries.size()> values{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        values[i] = entries[i].first;
    }
    return values;
}

}  // namespace velqor
