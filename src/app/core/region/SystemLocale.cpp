#include "core/region/SystemLocale.h"

#include <QStringList>

namespace velqor {

SystemLocale SystemLocale::parse(const QString& localeName) {
    // "pt_BR.UTF-8", "zh-Hant-TW": pieces between any of '_', '.' and '-'.
    QStringList pieces;
    const QString trimmed = localeName.trimmed();
    qsizetype from = 0;
    for (qsizetype i = 0; i <= trimmed.size(); ++i) {
        if (i == trimmed.size() || trimmed.at(i) == u'_' || trimmed.at(i) == u'.' ||
            trimmed.at(i) == u'-') {
            pieces.append(trimmed.sliced(from, i - from));
            from = i + 1;
        }
    }
    if (pieces.isEmpty() || pieces.first().isEmpty()) {
        return {QStringLiteral("en"), std::nullopt};
    }
    SystemLocale locale{pieces.first().toLower(), std::nullopt};
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (pieces.at(i).size() == 2) {
            locale.country = pieces.at(i).toUpper();
            break;
        }
    }
    return locale;
}

}  // namespace velqor
