#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <type_traits>

#include "core/state/DescribeValue.h"

namespace velqor {

// What the setting input dialog is given for a value of type T.
// Every member has a default ({} at the least): a designated initializer may
// leave any of them out (g++ warns of one left out that has none).
template <class T>
struct SettingInputOptions {
    QString title{};
    T initialValue{};
    // Text to value; for a number an unparsable text gives none.
    std::function<std::optional<T>(const QString&)> mapTo{};
    // Whether a text may be saved at all.
    std::function<bool(const QString&)> validator{};
    // Value to the field's first text; none falls back to the value's text form.
    std::function<std::optional<QString>(const T&)> valueFormatter{};
    // The Reset action (the preference's reset).
    std::function<void()> onReset{};
    bool digitsOnly = false;
    // Suggestions; with them the field completes.
    std::optional<QList<T>> possibleValues{};
};

// The setting input dialog's rules, apart from its view.
class SettingInputRules {
  public:
    // The text form of a value: the text itself, a number's digits, an
    // enumeration's name.
    template <class T>
    static QString textOf(const T& value) {
        return describeValue(value);
    }

    // valueFormatter(initialValue), else the value's text form.
    template <class T>
    static QString initialText(const SettingInputOptions<T>& options) {
        if (options.valueFormatter) {
            if (auto text = options.valueFormatter(options.initialValue)) {
                return *text;
            }
        }
        return textOf(options.initialValue);
    }

    template <class T>
    static QStringList suggestionTexts(const SettingInputOptions<T>& options) {
        QStringList texts;
        if (options.possibleValues) {
            for (const auto& value : *options.possibleValues) {
                texts << textOf(value);
            }
        }
        return texts;
    }

    // The suggestions shown for `typed`: those containing it, ignoring case,
    // in list order; when fewer than two match, the typed text followed by
    // every suggestion that differs from it.
    static QStringList suggestions(const QStringList& possible, const QString& typed);

    // What the text field keeps of an edit: no line breaks, and with
    // `digitsOnly` nothing but digits.
    static QString filterInput(const QString& text, bool digitsOnly);

    // The value OK closes with: none when the validator rejects the text;
    // mapTo(text) when given; else the text for a text setting and none for
    // any other type.
    template <class T>
    static std::optional<T> accept(const SettingInputOptions<T>& options, const QString& text) {
        if (options.validator && !options.validator(text)) {
            return std::nullopt;
        }
        if (options.mapTo) {
            return options.mapTo(text);
        }
        if constexpr (std::is_same_v<T, QString>) {
            return text;
        } else {
            return std::nullopt;
        }
    }
};

}  // namespace velqor
