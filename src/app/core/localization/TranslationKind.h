#pragma once

namespace velqor {

// What an entry of a string table is.
enum class TranslationKind {
    text,           // a constant text
    parameterised,  // a text with named parameters
    plural,         // forms chosen by the language's plural rule for a count
    rich,           // spans of text and links built by caller-supplied span builders
    composed,       // a constant text with the text of another entry of the same tree inside it
};

}  // namespace velqor
