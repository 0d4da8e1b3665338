/*
 * Turns a command into the text of an Exec key in two layers: quoting for the command line, then
 * escaping for the file. A reader undoes them in reverse, so the file layer must go on last.
 */
#include "platform/login/DesktopEntry.h"

namespace velqor::platform {

QString DesktopEntry::quoteArgument(const QString& argument) {
    // Reserved characters force quoting; inside quotes `"`, `` ` ``, `$` and
    // `\` are escaped with a backslash. A literal `%` is always doubled.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument has to be written as `""`, or it would vanish between the spaces.
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument) {
        if (reserved.contains(c)) {
            needsQuotes = true;
            break;
        }
    }
    QString out;
    out.reserve(argument.size() + 2);
    if (needsQuotes) {
        out += QLatin1Char('"');
    }
    for (const QChar c : argument) {
        // `%` starts a field code in an Exec key. It is doubled with or without quotes, so `50%`
        // becomes `50%%`.
        if (c == QLatin1Char('%')) {
            out += QStringLiteral("%%");
        } else if (needsQuotes && (c == QLatin1Char('"') || c == QLatin1Char('`') ||
                                   c == QLatin1Char('$') || c == QLatin1Char('\\'))) {
            out += QLatin1Char('\\');
            out += c;
        } else {
            out += c;
        }
    }
    if (needsQuotes) {
        out += QLatin1Char('"');
    }
    return out;
}

QString DesktopEntry::escapeValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
            case '\\':
                out += QStringLiteral("\\\\");
                break;
            case '\n':
                out += QStringLiteral("\\n");
                break;
            case '\t':
                out += QStringLiteral("\\t");
                break;
            case '\r':
                out += QStringLiteral("\\r");
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A backslash inside an argument passes both layers: `a\b` is quoted as `"a\\b"` and then written
// as `"a\\\\b"`. Joining with plain spaces keeps the arguments apart because one that contains a
// space is already quoted.
QString DesktopEntry::execValue(const QStringList& command) {
    QStringList quoted;
    quoted.reserve(command.size());
    for (const auto& argument : command) {
        quoted << quoteArgument(argument);
    }
    return escapeValue(quoted.join(QLatin1Char(' ')));
}

}  // namespace velqor::platform
