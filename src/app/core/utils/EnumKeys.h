#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace velqor {

// The key texts of an enumeration's values, in declaration order: the texts
// the options document and the stored preferences use where they differ from
// the values' names. Specialise it next to the enumeration:
//
//   template <> struct EnumKeys<IPv6Mode> {
//       static constexpr std::array entries{std::pair{IPv6Mode::disable,
//       std::string_view("ipv4_only")}, ...};
//   };
template <typename E>
struct EnumKeys;

template <typename E>
concept KeyedEnum = requires {
    EnumKeys<E>::entries;
};

template <KeyedEnum E>
QString enumKey(E value) {
    for (const auto& [candidate, key] : EnumKeys<E>::entries) {
        if (candidate == value) {
            return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
        }
    }
    return {};
}

// The first value (in declaration order) whose key is exactly `key`, or none.
template <KeyedEnum E>
std::optional<E> enumFromKey(QStringView key) {
    for (const auto& [candidate, text] : EnumKeys<E>::entries) {
        if (key == QLatin1String(text.data(), static_cast<qsizetype>(text.size()))) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Every key text, in declaration order.
template <KeyedEnum E>
QStringList enumKeyList() {
    QStringList keys;
    for (const auto& entry : EnumKeys<E>::entries) {
        keys << QString::fromLatin1(entry.second.data(),
                                    static_cast<qsizetype>(entry.second.size()));
    }
    return keys;
}

}  // namespace velqor
