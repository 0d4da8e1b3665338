#pragma once

#include <QString>

#include "core/app_info/Environment.h"
#include "core/app_info/Release.h"

namespace velqor {

// What the running build is and where it runs.
struct AppInfoEntity {
    QString name;
    QString version;
    QString buildNumber;
    Release release = Release::general;
    // Always "linux".
    QString operatingSystem;
    QString operatingSystemVersion;
    Environment environment = Environment::prod;

    friend bool operator==(const AppInfoEntity&, const AppInfoEntity&) = default;

    // "Velqor/<version> (<operatingSystem>) like ClashMeta v2ray sing-box".
    QString userAgent() const;
    // The version; outside `prod` followed by a space and the environment's name.
    QString presentVersion() const;
    // The start-up banner, three lines:
    //   "<name> v<version> (<buildNumber>) [<environment>]"
    //   "<release> release"
    //   "<operatingSystem> [<operatingSystemVersion>]"
    QString format() const;
    // "AppInfoEntity(name: ..., version: ..., ..., environment: Environment.prod)".
    QString toString() const;
};

}  // namespace velqor
