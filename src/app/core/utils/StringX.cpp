/*
 * Estimates the reading direction of a text by letting each word vote with its first strongly
 * directional character, then comparing the right-to-left votes with all votes cast.
 */
#include "core/utils/StringX.h"

#include <QRegularExpression>
#include <QString>

namespace velqor {
namespace {

enum class Strong { none, leftToRight, rightToLeft };

// The direction of the word's first strongly directional character.
Strong firstStrong(QStringView word) {
    // Decoding to UCS-4 first lets a character stored as a surrogate pair be classified as one
    // code point.
    for (const char32_t codePoint : word.toUcs4()) {
        switch (QChar::direction(codePoint)) {
            case QChar::DirL:
                return Strong::leftToRight;
            case QChar::DirR:
            case QChar::DirAL:
                return Strong::rightToLeft;
            default:
                break;
        }
    }
    return Strong::none;
}

}  // namespace

std::optional<Qt::LayoutDirection> StringX::textDirection(QStringView text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // With 2 of 5 counted words right to left, 20 > 20 fails and the text is left to right; with 1
    // of 2, 10 > 8 makes it right to left.
    int rightToLeft = 0;
    int counted = 0;
    for (const auto word : text.split(whiteSpace, Qt::SkipEmptyParts)) {
        if (word.startsWith(QLatin1String("http://"))) {
            continue;
        }
        switch (firstStrong(word)) {
            case Strong::rightToLeft:
                ++rightToLeft;
                ++counted;
                break;
            case Strong::leftToRight:
                ++counted;
                break;
            case Strong::none:
                break;
        }
    }
    // More than 40 %, in integers.
    return rightToLeft * 10 > counted * 4 ? Qt::RightToLeft : Qt::LeftToRight;
}

}  // namespace velqor
