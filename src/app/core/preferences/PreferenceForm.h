#pragma once

#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <tl/expected.hpp>
#include <type_traits>

#include "core/preferences/PreferenceConverters.h"
#include "core/preferences/PreferenceDeclaration.h"
#include "core/utils/EnumNames.h"

namespace velqor {

// How a preference of value type T is stored, chosen by T, in one place:
//
//   bool, int, double, QString, QStringList   as they are (no converter)
//   QSizeF, QPointF                           "<a>,<b>" with real numbers
//   QDateTime                                 ISO-8601 text with milliseconds
//   a named enumeration                       its name
//   std::optional of a named enumeration      its name; none is the empty
//                                             text, which reads back as none
//   std::optional of any other converted T    T's text; none removes the key
//
// `Stored` is the stored type; `mapFrom`/`mapTo` convert (empty functions
// for the types stored as they are). A type with no form does not compile.
template <typename T>
struct PreferenceForm;

template <typename T>
using PreferenceStored = typename PreferenceForm<T>::Stored;

namespace preference_form_detail {

template <typename T>
struct Plain {
    using Stored = T;
    static constexpr bool converts = false;
};

template <typename T, auto from, auto to>
struct Text {
    using Stored = QString;
    static constexpr bool converts = true;
    static tl::expected<T, QString> mapFrom(const QString& text) { return from(text); }
    static QString mapTo(const T& value) { return to(value); }
};

}  // namespace preference_form_detail

template <>
struct PreferenceForm<bool> : preference_form_detail::Plain<bool> {};
template <>
struct PreferenceForm<int> : preference_form_detail::Plain<int> {};
template <>
struct PreferenceForm<double> : preference_form_detail::Plain<double> {};
template <>
struct PreferenceForm<QString> : preference_form_detail::Plain<QString> {};
template <>
struct PreferenceForm<QStringList> : preference_form_detail::Plain<QStringList> {};

template <>
struct PreferenceForm<QSizeF>
    : preference_form_detail::Text<QSizeF, &PreferenceConverters::sizeFromText,
                                   &PreferenceConverters::sizeToText> {};
template <>
struct PreferenceForm<QPointF>
    : preference_form_detail::Text<QPointF, &PreferenceConverters::pointFromText,
                                   &PreferenceConverters::pointToText> {};
template <>
struct PreferenceForm<QDateTime>
    : preference_form_detail::Text<QDateTime, &PreferenceConverters::dateTimeFromText,
                                   &PreferenceConverters::dateTimeToText> {};

template <NamedEnum E>
struct PreferenceForm<E> : preference_form_detail::Text<E, &PreferenceConverters::enumFromText<E>,
                                                        &PreferenceConverters::enumToText<E>> {};

template <NamedEnum E>
struct PreferenceForm<std::optional<E>> {
    using Stored = QString;
    static constexpr bool converts = true;
    static tl::expected<std::optional<E>, QString> mapFrom(const QString& text) {
        if (text.isEmpty()) {
            return std::optional<E>();
        }
        return PreferenceForm<E>::mapFrom(text).map(
            [](E value) { return std::optional<E>(value); });
    }
    static QString mapTo(const std::optional<E>& value) {
        return value ? PreferenceForm<E>::mapTo(*value) : QString();
    }
};

template <typename T>
requires(!NamedEnum<T> && PreferenceForm<T>::converts) struct PreferenceForm<std::optional<T>> {
    using Stored = std::optional<PreferenceStored<T>>;
    static constexpr bool converts = true;
    static tl::expected<std::optional<T>, QString> mapFrom(const Stored& stored) {
        if (!stored) {
            return std::optional<T>();
        }
        return PreferenceForm<T>::mapFrom(*stored).map(
            [](T value) { return std::optional<T>(std::move(value)); });
    }
    static Stored mapTo(const std::optional<T>& value) {
        if (!value) {
            return std::nullopt;
        }
        return PreferenceForm<T>::mapTo(*value);
    }
};

// The declaration of a kept-alive preference stored in T's form.
template <typename T>
PreferenceDeclaration<T, PreferenceStored<T>> preferenceDeclaration(QString key, T defaultValue) {
    PreferenceDeclaration<T, PreferenceStored<T>> declaration;
    declaration.key = std::move(key);
    declaration.defaultValue = std::move(defaultValue);
    if constexpr (PreferenceForm<T>::converts) {
        declaration.mapFrom = &PreferenceForm<T>::mapFrom;
        declaration.mapTo = &PreferenceForm<T>::mapTo;
    }
    return declaration;
}

}  // namespace velqor
