#include "core/region/SystemLocale.h"

#include <QRegularExpression>
#include <QStringList>

namespace velqor {

SystemLocale SystemLocale::parse(const QString& localeName) {
    static const QRegularExpression separators(QStringLiteral("[_.-]"));
    const QStringList pieces = localeName.trimmed().split(separators);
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
