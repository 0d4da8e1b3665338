/*
 * Cuts a locale name into pieces and reads the language and country from them by position and
 * length.
 */
#include "core/region/SystemLocale.h"

#include <QStringList>

namespace velqor {

SystemLocale SystemLocale::parse(const QString& localeName) {
    // "pt_BR.UTF-8", "zh-Hant-TW": pieces between any of '_', '.' and '-'.
    QString name = localeName.trimmed();
    const QStringList pieces = name.replace(u'.', u'_').replace(u'-', u'_').split(u'_');
    // Splitting an empty text gives one empty piece. "_IR" also lands here and loses its country.
    if (pieces.isEmpty() || pieces.first().isEmpty()) {
        return {QStringLiteral("en"), std::nullopt};
    }
    SystemLocale locale{pieces.first().toLower(), std::nullopt};
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        // Length skips script names: "zh-Hant-TW" passes over "Hant" and takes "TW".
        if (pieces.at(i).size() == 2) {
            locale.country = pieces.at(i).toUpper();
            break;
        }
    }
    return locale;
}

}  // namespace velqor
