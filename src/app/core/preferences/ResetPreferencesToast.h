#pragma once

#include <QString>

namespace velqor {

// The toast that tells the user where the preferences that could not be used
// were kept before the application started over with its defaults.
inline QString resetPreferencesToast(const QString& keptFile) {
    return QStringLiteral(
               "Your settings could not be read, so the defaults are used. The old settings "
               "are kept at %1")
        .arg(keptFile);
}

}  // namespace velqor
