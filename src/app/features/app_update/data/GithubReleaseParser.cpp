/*
 * Converts one JSON release into a RemoteVersionEntity, throwing at the first member that does not
 * fit. parse reads its members through releaseText and releaseFlag, which check the JSON type on
 * top of the presence check in releaseMember. No partly filled entity reaches the caller.
 */
#include "features/app_update/data/GithubReleaseParser.h"

#include <QDateTime>
#include <stdexcept>
#include <string>

namespace velqor {

namespace {
// The result refers into `release` and is valid only as long as that object lives unchanged. A
// JSON null counts as present here and is refused by the type checks of the callers.
const nlohmann::json& releaseMember(const nlohmann::json& release, const char* name) {
    if (!release.is_object()) {
        throw std::runtime_error("release is not an object");
    }
    const auto found = release.find(name);
    if (found == release.end()) {
        throw std::runtime_error(std::string("release has no \"") + name + "\"");
    }
    return *found;
}

QString releaseText(const nlohmann::json& release, const char* name) {
    const auto& value = releaseMember(release, name);
    if (!value.is_string()) {
        throw std::runtime_error(std::string("release member \"") + name + "\" is not a string");
    }
    return QString::fromStdString(value.get<std::string>());
}

bool releaseFlag(const nlohmann::json& release, const char* name) {
    const auto& value = releaseMember(release, name);
    if (!value.is_boolean()) {
        throw std::runtime_error(std::string("release member \"") + name + "\" is not a boolean");
    }
    return value.get<bool>();
}
}  // namespace

RemoteVersionEntity GithubReleaseParser::parse(const nlohmann::json& release) {
    RemoteVersionEntity entity;
    entity.releaseTag = releaseText(release, "tag_name");
    // Works on a copy, as releaseTag keeps the tag unchanged. "v1.4.0.dev+57-rc.1" becomes
    // "1.4.0.dev+57", then version "1.4.0.dev" and build "57"; the loop below leaves "1.4.0" and
    // sets dev.
    QString tag = entity.releaseTag;
    if (tag.startsWith(QLatin1Char('v'))) {
        tag.remove(0, 1);
    }
    tag = tag.section(QLatin1Char('-'), 0, 0);
    const QStringList pieces = tag.split(QLatin1Char('+'));
    QString version = pieces.value(0);
    // value(1) yields an empty string when the tag has no "+", where at(1) would be out of range.
    QString buildNumber = pieces.value(1);

    Environment flavor = Environment::prod;
    const std::pair<QString, Environment> suffixes[] = {
        {QStringLiteral(".prod"), Environment::prod},
        {QStringLiteral(".dev"), Environment::dev},
    };
    // At most one suffix is removed, and ".prod" is tried on both parts before ".dev":
    // "1.0.dev+5.prod" gives prod, build "5" and version "1.0.dev".
    for (const auto& [suffix, environment] : suffixes) {
        if (version.endsWith(suffix)) {
            version.chop(suffix.size());
            flavor = environment;
            break;
        }
        if (buildNumber.endsWith(suffix)) {
            buildNumber.chop(suffix.size());
            flavor = environment;
            break;
        }
    }
    entity.version = version;
    entity.buildNumber = buildNumber;
    entity.flavor = flavor;
    entity.preRelease = releaseFlag(release, "prerelease");
    const QString published = releaseText(release, "published_at");
    entity.publishedAt = QDateTime::fromString(published, Qt::ISODateWithMs);
    // fromString reports bad text through an invalid date, not an exception, so it is turned into
    // one here.
    if (!entity.publishedAt.isValid()) {
        throw std::runtime_error("release member \"published_at\" is not a date and time");
    }
    entity.url = releaseText(release, "html_url");
    return entity;
}

}  // namespace velqor
