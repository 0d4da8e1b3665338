#pragma once

#include <QString>
#include <optional>

namespace velqor {

// The language and country of the platform's locale name.
struct SystemLocale {
    // Lower case, such as "fa"; "en" when the name cannot be read.
    QString language;
    // Upper case, such as "IR"; none when the name has no two-letter part.
    std::optional<QString> country;

    // Splits a locale name such as "fa_IR", "en-US" or "pt_BR.UTF-8" at every
    // "_", "-" and ".": the language is the first piece, the country the
    // first later piece of exactly two characters.
    static SystemLocale parse(const QString& localeName);

    friend bool operator==(const SystemLocale&, const SystemLocale&) = default;
};

}  // namespace velqor
