#pragma once

#include <QString>
#include <QStringList>

namespace velqor {

// Tests on the platform lists that the account service sends.
class PlatformUtils {
  public:
    // This platform's word in such lists.
    static QString platformName() { return QStringLiteral("linux"); }

    // Whether `platforms` names this platform (exact text).
    static bool platformListApplies(const QStringList& platforms) {
        return platforms.contains(platformName());
    }
};

}  // namespace velqor
