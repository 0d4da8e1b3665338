/*
 * Builds the texts that present a build from the entity's fields, changing nothing. The
 * multi-argument arg() calls fill all placeholders in one pass, so a "%1" inside a value stays as
 * it is.
 */
#include "core/app_info/AppInfoEntity.h"

namespace velqor {

QString AppInfoEntity::userAgent() const {
    return QStringLiteral("Velqor/%1 (%2) like ClashMeta v2ray sing-box")
        .arg(version, operatingSystem);
}

QString AppInfoEntity::presentVersion() const {
    // Only prod shows the bare version: "1.2.0" stays "1.2.0" there and becomes "1.2.0 dev" in
    // dev.
    if (environment == Environment::prod) {
        return version;
    }
    return version + QLatin1Char(' ') + environmentName(environment);
}

QString AppInfoEntity::format() const {
    return QStringLiteral("%1 v%2 (%3) [%4]\n%5 release\n%6 [%7]")
        .arg(name, version, buildNumber, environmentName(environment), releaseName(release),
             operatingSystem, operatingSystemVersion);
}

QString AppInfoEntity::toString() const {
    return QStringLiteral(
               "AppInfoEntity(name: %1, version: %2, buildNumber: %3, release: Release.%4, "
               "operatingSystem: %5, operatingSystemVersion: %6, environment: Environment.%7)")
        .arg(name, version, buildNumber, releaseName(release), operatingSystem,
             operatingSystemVersion, environmentName(environment));
}

}  // namespace velqor
