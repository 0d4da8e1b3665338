/*
 * Gives each environment its fixed text; a value outside the enumerators yields a null string.
 */
#include "core/app_info/Environment.h"

namespace velqor {

QString environmentName(Environment environment) {
    switch (environment) {
        case Environment::prod:
            return QStringLiteral("prod");
        case Environment::dev:
            return QStringLiteral("dev");
    }
    return {};
}

}  // namespace velqor
