#pragma once

#include <QString>
#include <QStringList>

namespace velqor::platform {

// Text rules of the freedesktop Desktop Entry format.
class DesktopEntry {
  public:
    // The value of an Exec key for a program and its arguments: each argument
    // quoted where needed, then escaped as a string value of the file.
    static QString execValue(const QStringList& command);
    // One argument as the Exec key's quoting wants it (before string escaping).
    static QString quoteArgument(const QString& argument);
    // Escapes a string value for the file (\\, \n, \t, \r).
    static QString escapeValue(const QString& value);
};

}  // namespace velqor::platform
