#include "utils/Validators.h"

#include <QRegularExpression>

namespace velqor {

namespace {

// Character classes written out so that they mean the same on every regular
// expression engine: white space is the ECMAScript set, digits are ASCII only
// (no Unicode digit class), "." stops at the four line terminators, and "\z"
// anchors at the very end (PCRE's "$" also matches before a final line feed).
#define VELQOR_WS          \
    "\\t\\n\\x{0b}\\f\\r " \
    "\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}"
#define VELQOR_NON_WS "[^" VELQOR_WS "]"
#define VELQOR_ANY_IN_LINE "[^\\n\\r\\x{2028}\\x{2029}]"
// A host label character: ASCII letters and digits and every character from
// U+00A1 up.
#define VELQOR_LABEL_CHAR "[a-z0-9\\x{a1}-\\x{10ffff}]"
// A label: label characters with single inner hyphens. The same language as
// "(?:c+-?)*c+", written without nested repetition so that no input can make
// the engine backtrack exponentially.
#define VELQOR_LABEL VELQOR_LABEL_CHAR "+(?:-" VELQOR_LABEL_CHAR "+)*"

const QRegularExpression& urlPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(?:https?|ftp)://)"
                       "(?:" VELQOR_NON_WS "+(?::" VELQOR_NON_WS "*)?@)?"
                       "(?:(?:[0-9]{1,3}\\.){3}[0-9]{1,3}"
                       "|(?:" VELQOR_LABEL ")(?:\\." VELQOR_LABEL
                       ")*(?:\\.(?:[a-z\\x{a1}-\\x{10ffff}]{2,})))"
                       "(?::[0-9]{2,5})?"
                       "(?:/" VELQOR_NON_WS "*)?"
                       "#?" VELQOR_ANY_IN_LINE "*\\z"));
    return pattern;
}

#undef VELQOR_LABEL
#undef VELQOR_LABEL_CHAR
#undef VELQOR_ANY_IN_LINE
#undef VELQOR_NON_WS
#undef VELQOR_WS

const QRegularExpression& portPattern() {
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])"
        "\\z"));
    return pattern;
}

}  // namespace

bool isUrl(const QString& text) {
    return urlPattern().match(text.trimmed().toLower()).hasMatch();
}

bool isPort(const QString& text) {
    return portPattern().match(text).hasMatch();
}

}  // namespace velqor
