#pragma once

#include <QString>

namespace velqor {

// The environment the build runs in; start-up injects `prod`.
enum class Environment { prod, dev };

// "prod" or "dev".
inline QString toText(Environment environment) {
    return environment == Environment::prod ? QStringLiteral("prod") : QStringLiteral("dev");
}

}  // namespace velqor
