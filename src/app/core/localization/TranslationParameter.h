#pragma once

#include <QString>

namespace velqor {

// One named parameter of a string-table entry.
struct TranslationParameter {
    enum class Type {
        integer,  // a whole number, written in decimal
        text,     // a text, inserted as it is
        any,      // any value, inserted by its text form
        link,     // a span builder of a rich text
    };

    QString name;
    Type type = Type::any;

    friend bool operator==(const TranslationParameter&, const TranslationParameter&) = default;
};

}  // namespace velqor
