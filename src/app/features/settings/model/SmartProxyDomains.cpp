/*
 * Converts the user's domain list to editor text and back, and words its summary. Parsing the
 * editor text of a parsed list gives the same list again.
 */
#include "features/settings/model/SmartProxyDomains.h"

#include <QRegularExpression>

namespace velqor {

QString SmartProxyDomains::editorText(const QStringList& domains) {
    return domains.join(QLatin1Char('\n'));
}

QStringList SmartProxyDomains::parse(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    QStringList domains;
    // Separators at either end leave an empty piece, hence the check below: "A.com, b.org," splits
    // into "A.com", "b.org" and "", and gives {"a.com", "b.org"}.
    for (const QString& piece : text.split(separators)) {
        const QString domain = piece.trimmed().toLower();
        if (!domain.isEmpty()) {
            domains << domain;
        }
    }
    return domains;
}

QString SmartProxyDomains::subtitle(qsizetype userCount, qsizetype serverCount) {
    // One domain reads "1 custom domain", two read "2 custom domains".
    QString text = userCount == 0
                       ? QStringLiteral("Add your own sites to route via Iran in Smart mode")
                       : QString::number(userCount) + QStringLiteral(" custom domain") +
                             (userCount == 1 ? QString() : QStringLiteral("s"));
    if (serverCount > 0) {
        text += QStringLiteral(" \u00B7 +") + QString::number(serverCount) +
                QStringLiteral(" added by Velqor");
    }
    return text;
}

}  // namespace velqor
