#pragma once

#include <QString>

namespace velqor {

// The environment a build runs in; start-up injects `prod`.
enum class Environment {
    prod,
    dev,
};

// "prod", "dev".
QString environmentName(Environment environment);

}  // namespace velqor
