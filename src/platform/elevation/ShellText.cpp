/*
 * Escapes text by replacing characters in a copy.
 */
#include "platform/elevation/ShellText.h"

namespace velqor::platform {

QString ShellText::shellQuote(const QString& s) {
    QString quoted = s;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString ShellText::appleScriptEscape(const QString& s) {
    QString escaped = s;
    // Doubling has to come first: done second, it would also double the backslashes just added
    // before quotes, and those quotes would end the literal.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return escaped;
}

}  // namespace velqor::platform
