/*
 * Works out which suggestions a setting's text field offers and which characters of an edit it
 * keeps.
 */
#include "features/common/model/SettingInputRules.h"

namespace velqor {

QStringList SettingInputRules::suggestions(const QStringList& possible, const QString& typed) {
    QStringList matching;
    for (const auto& text : possible) {
        if (text.contains(typed, Qt::CaseInsensitive)) {
            matching << text;
        }
    }
    // With "80", "8080" and "443" to choose from, typing "80" gives the two matches, while "443"
    // matches only itself and gives "443", "80", "8080".
    if (matching.size() >= 2) {
        return matching;
    }
    QStringList list{typed};
    for (const auto& text : possible) {
        if (text != typed) {
            list << text;
        }
    }
    return list;
}

QString SettingInputRules::filterInput(const QString& text, bool digitsOnly) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c == '\n' || c == '\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            continue;
        }
        if (digitsOnly && !(c >= '0' && c <= '9')) {
            continue;
        }
        kept.append(c);
    }
    return kept;
}

}  // namespace velqor
