#pragma once

#include <QString>

namespace velqor::platform {

// Quoting for the command texts handed to a shell and to the macOS script runner.
class ShellText {
  public:
    // `s` as one literal word for a POSIX shell: wrapped in single quotes, each
    // single quote inside written as '\''.
    static QString shellQuote(const QString& s);

    // `s` as the inside of an AppleScript string literal: backslashes doubled
    // first, then each double quote preceded by a backslash.
    static QString appleScriptEscape(const QString& s);
};

}  // namespace velqor::platform
