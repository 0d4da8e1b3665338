#pragma once

#include <optional>
#include <type_traits>

namespace velqor {

// Whether a type is a std::optional.
template <typename T>
struct IsOptional : std::false_type {};

template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
inline constexpr bool isOptional = IsOptional<T>::value;

}  // namespace velqor
