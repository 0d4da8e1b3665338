#pragma once

#include <QDateTime>
#include <QString>

#include "core/app_info/Environment.h"

namespace velqor {

// A release found by the release check.
// Every member has a default ({} at the least): a designated initializer may
// leave any of them out (g++ warns of one left out that has none).
struct RemoteVersionEntity {
    // Without prefix, pre-release part, build part or flavour suffix.
    QString version{};
    // The build part; empty when the tag has none.
    QString buildNumber{};
    QString releaseTag{};
    bool preRelease = false;
    // The release's web page.
    QString url{};
    QDateTime publishedAt{};
    Environment flavor = Environment::prod;

    // `version`, followed by " " and the flavour's name unless it is prod.
    QString presentVersion() const {
        return flavor == Environment::prod ? version
                                           : version + QLatin1Char(' ') + environmentName(flavor);
    }

    // "RemoteVersionEntity(version: ..., buildNumber: ..., releaseTag: ...,
    // preRelease: ..., url: ..., publishedAt: ..., flavor: Environment.<name>)".
    QString toString() const {
        return QStringLiteral(
                   "RemoteVersionEntity(version: %1, buildNumber: %2, releaseTag: %3, "
                   "preRelease: %4, url: %5, publishedAt: %6, flavor: Environment.%7)")
            .arg(version, buildNumber, releaseTag,
                 preRelease ? QStringLiteral("true") : QStringLiteral("false"), url,
                 publishedAt.toString(Qt::ISODateWithMs), environmentName(flavor));
    }

    friend bool operator==(const RemoteVersionEntity&, const RemoteVersionEntity&) = default;
};

}  // namespace velqor
