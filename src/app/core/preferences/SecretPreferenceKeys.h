#pragma once

#include <QStringList>

namespace velqor {

// The keys whose values live in the secure store instead of the preference
// file: the WARP credentials of the core options. A preference declared
// secret must use one of these keys, so that the opened store loads it.
class SecretPreferenceKeys {
  public:
    static QStringList all() {
        return {
            QStringLiteral("warp-license-key"),      QStringLiteral("warp-access-token"),
            QStringLiteral("warp-wireguard-config"), QStringLiteral("warp2s-license-key"),
            QStringLiteral("warp2-access-token"),    QStringLiteral("warp2-wireguard-config"),
        };
    }
};

}  // namespace velqor
