#pragma once

#include <QString>

namespace velqor {

// One piece of an entry's text: constant text, an inserted parameter, the
// text of another entry, or a link whose span the caller builds.
struct TranslationPiece {
    enum class Kind { literal, parameter, reference, link };

    Kind kind = Kind::literal;
    // The constant text (literal), or a link's own visible text.
    QString text;
    // Index into the entry's parameters (parameter, link).
    int parameter = -1;
    // Index of another entry (reference, or a link whose text is that entry's).
    int key = -1;

    friend bool operator==(const TranslationPiece&, const TranslationPiece&) = default;
};

}  // namespace velqor
