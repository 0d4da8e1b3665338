/*
 * Filters a name in one pass over its UTF-16 units, without trimming or merging spaces.
 */
#include "features/profile/model/ProfileNameFilter.h"

namespace velqor {

namespace {

bool nameFilterFoldsToSpace(char16_t c) {
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x85 ||
           c == 0x2028 || c == 0x2029;
}

bool nameFilterDrops(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

QString ProfileNameFilter::clean(QStringView text) {
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Folding must be tested first, because tabs, line breaks and U+0085 also lie in the
        // dropped ranges. CR, LF, LF gives two spaces: the pair makes one, the second LF another.
        if (nameFilterFoldsToSpace(c)) {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            name.append(QLatin1Char(' '));
        } else if (!nameFilterDrops(c)) {
            name.append(QChar(c));
        }
    }
    return name;
}

}  // namespace velqor
