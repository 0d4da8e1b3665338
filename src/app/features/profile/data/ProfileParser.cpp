#include "features/profile/data/ProfileParser.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <cmath>
#include <limits>

#include "core/error/AnyError.h"
#include "core/utils/RedactLink.h"
#include "features/profile/data/ProfileEntityMapper.h"
#include "features/settings/data/OptionsOverride.h"
#include "utils/SafeDecodeBase64.h"
#include "utils/Validators.h"

namespace velqor {
namespace {

using ParserJson = nlohmann::ordered_json;

// Thrown inside the parser's own rules; turned into a failure at its edge.
struct ProfileParseError {
    QString text;
};

ProfileFailure parserUnexpected(const QString& text) {
    return ProfileUnexpectedFailure{
        UnexpectedFailure::caught(AnyError::of(ErrorKind::other, text))};
}

// The text form of a header value: a text as itself, null as "", any other
// value as its JSON text.
QString parserTextForm(const ParserJson& value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_null()) {
        return {};
    }
    return QString::fromStdString(value.dump());
}

// The header's value when it is a text; none for a missing header or any
// other value (a list of values counts as absent).
std::optional<QString> parserHeaderText(const ParserJson& headers, const char* name) {
    if (!headers.is_object()) {
        return std::nullopt;
    }
    const auto it = headers.find(name);
    if (it == headers.end() || !it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

QString parserHeaderTextForm(const ParserJson& headers, const char* name) {
    if (!headers.is_object()) {
        return {};
    }
    const auto it = headers.find(name);
    return it == headers.end() ? QString() : parserTextForm(*it);
}

// A whole decimal number, optionally signed, in the 64-bit range.
std::optional<qint64> parserReadInteger(const QString& text) {
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!integer.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// An integer; else a finite real inside the 64-bit range, cut toward zero.
std::optional<qint64> parserReadNumber(const QString& text) {
    if (const auto whole = parserReadInteger(text)) {
        return whole;
    }
    static const QRegularExpression real(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString trimmed = text.trimmed();
    if (!real.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // 2^63 is exactly representable; every double below it converts safely.
    constexpr double limit = 9223372036854775808.0;
    if (!ok || !std::isfinite(value) || value >= limit || value < -limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(std::trunc(value));
}

// Hours as seconds; an error when the product leaves the 64-bit range.
std::chrono::seconds parserHours(qint64 hours) {
    constexpr qint64 maxHours = std::numeric_limits<qint64>::max() / 3600;
    if (hours > maxHours || hours < -maxHours) {
        throw ProfileParseError{QStringLiteral("update interval out of range")};
    }
    return std::chrono::seconds(hours * 3600);
}

std::optional<QByteArray> parserDecodeBase64(const QString& text) {
    const QByteArray ascii = text.toLatin1();
    for (const auto options : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        auto decoded = QByteArray::fromBase64Encoding(
            ascii, options | QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            return *decoded;
        }
    }
    return std::nullopt;
}

QString parserReadWorkFile(const QString& workFile) {
    QFile file(workFile);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ProfileParseError{QStringLiteral("cannot read the profile content")};
    }
    if (file.size() > ProfileParser::kMaxBodyBytes) {
        throw ProfileParseError{QStringLiteral("profile content larger than %1 bytes")
                                    .arg(ProfileParser::kMaxBodyBytes)};
    }
    const auto text = ProfileParser::decodeUtf8Strict(file.read(ProfileParser::kMaxBodyBytes));
    if (!text) {
        throw ProfileParseError{QStringLiteral("profile content is not UTF-8")};
    }
    return *text;
}

// The name from the headers and the link, rules 1 to 5; may be empty.
QString parserNameFromHeaders(const ProfileEntity& profile, const ParserJson& headers) {
    const auto& user = profile.userOverride();
    if (user && user->name && !user->name->isEmpty()) {
        return *user->name;
    }
    if (const auto title = parserHeaderText(headers, "profile-title")) {
        static const QString prefix = QStringLiteral("base64:");
        QString name;
        if (title->startsWith(prefix)) {
            const auto bytes = parserDecodeBase64(title->mid(prefix.size()));
            const auto text = bytes ? ProfileParser::decodeUtf8Strict(*bytes) : std::nullopt;
            if (!text) {
                throw ProfileParseError{
                    QStringLiteral("profile-title is not Base64 of UTF-8 text")};
            }
            name = *text;
        } else {
            name = title->trimmed();
        }
        if (!name.isEmpty()) {
            return name;
        }
    }
    if (const auto disposition = parserHeaderText(headers, "content-disposition")) {
        static const QRegularExpression fileName(QStringLiteral("filename=\"([^\"]*)\""));
        const auto match = fileName.match(*disposition);
        if (match.hasMatch() && !match.captured(1).isEmpty()) {
            return match.captured(1);
        }
    }
    if (const auto* remote = profile.remote()) {
        const QString fragment = QUrl(remote->url).fragment(QUrl::FullyEncoded);
        if (!fragment.isEmpty()) {
            return fragment;
        }
        static const QRegularExpression extension(
            QStringLiteral("\\.(json|yaml|yml|txt)[\\s\\S]*"));
        QString last = remote->url.mid(remote->url.lastIndexOf(QLatin1Char('/')) + 1);
        const auto match = extension.match(last);
        if (match.hasMatch()) {
            last.truncate(match.capturedStart());
        }
        return last;
    }
    return {};
}

ParserJson parserWarpSection() {
    return ParserJson{{"enable", true}, {"mode", "warp_over_proxy"}};
}

}  // namespace

const QStringList& ProfileParser::knownHeaderNames() {
    static const QStringList names{
        QStringLiteral("profile-title"),         QStringLiteral("content-disposition"),
        QStringLiteral("subscription-userinfo"), QStringLiteral("profile-update-interval"),
        QStringLiteral("support-url"),           QStringLiteral("profile-web-page-url"),
        QStringLiteral("enable-warp"),           QStringLiteral("enable-fragment"),
    };
    return names;
}

std::optional<QString> ProfileParser::decodeUtf8Strict(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

PopulatedHeaders ProfileParser::parseHeadersFromContent(const QString& content) {
    PopulatedHeaders headers = PopulatedHeaders::object();
    const QString decoded = safeDecodeBase64(content);
    static const QRegularExpression marker(QStringLiteral("^#|//"));
    qsizetype start = 0;
    for (int n = 0; n < 10 && start <= decoded.size(); ++n) {
        qsizetype end = decoded.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            end = decoded.size();
        }
        const QStringView line = QStringView(decoded).mid(start, end - start);
        start = end + 1;
        if (!line.startsWith(QLatin1Char('#')) && !line.startsWith(QStringLiteral("//"))) {
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            continue;
        }
        QString name = line.left(colon).toString();
        const auto match = marker.match(name);
        if (match.hasMatch()) {
            name.remove(match.capturedStart(), match.capturedLength());
        }
        name = name.trimmed().toLower();
        const QString value = line.mid(colon + 1).trimmed().toString();
        headers[name.toStdString()] = value.toStdString();
    }
    return headers;
}

PopulatedHeaders ProfileParser::mergeAndValidateHeaders(const PopulatedHeaders& contentHeaders,
                                                        PopulatedHeaders remoteHeaders) {
    if (!remoteHeaders.is_object()) {
        remoteHeaders = PopulatedHeaders::object();
    }
    if (contentHeaders.is_object()) {
        for (const auto& [name, value] : contentHeaders.items()) {
            if (!remoteHeaders.contains(name)) {
                remoteHeaders[name] = value;
            }
        }
    }
    PopulatedHeaders result = PopulatedHeaders::object();
    const QStringList& known = knownHeaderNames();
    for (const auto& [name, value] : remoteHeaders.items()) {
        if (!known.contains(QString::fromStdString(name)) || value.is_null() ||
            parserTextForm(value).isEmpty()) {
            continue;
        }
        result[name] = value;
    }
    return result;
}

tl::expected<PopulatedHeaders, ProfileFailure> ProfileParser::populateHeaders(
    const QString& content, const std::optional<PopulatedHeaders>& remoteHeaders) {
    try {
        return mergeAndValidateHeaders(parseHeadersFromContent(content),
                                       remoteHeaders.value_or(PopulatedHeaders::object()));
    } catch (...) {
        return tl::unexpected(ProfileFailure(
            ProfileUnexpectedFailure{UnexpectedFailure::caught(AnyError::fromCurrentException())}));
    }
}

tl::expected<std::optional<SubscriptionInfo>, QString> ProfileParser::parseSubscriptionInfo(
    const QString& value) {
    // Key to number, or to none when its value is no number.
    std::map<QString, std::optional<qint64>> values;
    for (const QString& part : value.split(QLatin1Char(';'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) {
            return tl::unexpected(QStringLiteral("subscription-userinfo has a part without \"=\""));
        }
        const QString key = part.left(eq).trimmed();
        const qsizetype next = part.indexOf(QLatin1Char('='), eq + 1);
        const QString text = (next < 0 ? part.mid(eq + 1) : part.mid(eq + 1, next - eq - 1));
        values[key] = parserReadNumber(text.trimmed());
    }
    const auto find = [&](const char* key) { return values.find(QString::fromLatin1(key)); };
    const auto upload = find("upload");
    const auto download = find("download");
    const auto total = find("total");
    const auto expire = find("expire");
    if (upload == values.end() || download == values.end() || total == values.end() ||
        expire == values.end() || !upload->second || !download->second) {
        return std::optional<SubscriptionInfo>();
    }
    SubscriptionInfo info;
    info.upload = *upload->second;
    info.download = *download->second;
    info.total = total->second.value_or(0) == 0 ? SubscriptionInfo::unlimitedTotal : *total->second;
    const qint64 seconds =
        expire->second.value_or(0) == 0 ? SubscriptionInfo::noExpirySeconds : *expire->second;
    constexpr qint64 maxSeconds = 100'000'000LL * 86'400;
    if (seconds > maxSeconds || seconds < -maxSeconds) {
        return tl::unexpected(QStringLiteral("subscription expiry out of range"));
    }
    info.expire = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime();
    return std::optional<SubscriptionInfo>(info);
}

QString ProfileParser::protocol(const QString& content) {
    if (content.contains(QStringLiteral("[Interface]"))) {
        return QStringLiteral("WireGuard");
    }
    static const QHash<QString, QString> names{
        {QStringLiteral("ss"), QStringLiteral("Shadowsocks")},
        {QStringLiteral("ssconf"), QStringLiteral("Shadowsocks")},
        {QStringLiteral("vmess"), QStringLiteral("VMess")},
        {QStringLiteral("vless"), QStringLiteral("VLESS")},
        {QStringLiteral("trojan"), QStringLiteral("Trojan")},
        {QStringLiteral("tuic"), QStringLiteral("TUIC")},
        {QStringLiteral("hy2"), QStringLiteral("Hysteria2")},
        {QStringLiteral("hysteria2"), QStringLiteral("Hysteria2")},
        {QStringLiteral("hy"), QStringLiteral("Hysteria")},
        {QStringLiteral("hysteria"), QStringLiteral("Hysteria")},
        {QStringLiteral("ssh"), QStringLiteral("SSH")},
        {QStringLiteral("wg"), QStringLiteral("WireGuard")},
        {QStringLiteral("awg"), QStringLiteral("AWG")},
        {QStringLiteral("shadowtls"), QStringLiteral("ShadowTLS")},
        {QStringLiteral("mieru"), QStringLiteral("Mieru")},
        {QStringLiteral("warp"), QStringLiteral("Warp")},
    };
    // Share links carry Base64 and other text a strict URL reader refuses
    // in the host, so only the scheme and the fragment are read here.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    for (const QString& line : content.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        const auto match = scheme.match(trimmed);
        if (!match.hasMatch()) {
            continue;
        }
        const auto it = names.constFind(match.captured(1).toLower());
        if (it == names.constEnd()) {
            continue;
        }
        const qsizetype hash = trimmed.indexOf(QLatin1Char('#'));
        if (it.key() == QLatin1String("vmess") || hash < 0) {
            return it.value();
        }
        const QString fragment = QUrl::fromPercentEncoding(trimmed.mid(hash + 1).toUtf8());
        // An empty or blank fragment is no name; the protocol's name stands.
        return fragment.trimmed().isEmpty() ? it.value() : fragment;
    }
    return QStringLiteral("Unknown");
}

tl::expected<ProfileEntity, ProfileFailure> ProfileParser::parse(const ProfileEntity& profile,
                                                                 const QString& workFile,
                                                                 LocalNameFallback localFallback) {
    try {
        ParserJson headers = profile.populatedHeaders().value_or(ParserJson::object());
        if (!headers.is_object()) {
            headers = ParserJson::object();
        }
        const auto& user = profile.userOverride();

        QString name = parserNameFromHeaders(profile, headers);
        if (name.trimmed().isEmpty()) {
            if (profile.remote()) {
                name = QStringLiteral("Remote Profile");
            } else if (localFallback == LocalNameFallback::keepStoredName &&
                       !profile.name().trimmed().isEmpty()) {
                name = profile.name();
            } else {
                name = protocol(parserReadWorkFile(workFile));
            }
        }

        if (parserHeaderTextForm(headers, "enable-warp") == QLatin1String("true") ||
            (user && user->enableWarp.value_or(false))) {
            headers["warp"] = parserWarpSection();
            headers["warp2"] = parserWarpSection();
        }
        if (parserHeaderTextForm(headers, "enable-fragment") == QLatin1String("true") ||
            (user && user->enableFragment.value_or(false))) {
            headers["tls-tricks"] = ParserJson{{"enable-fragment", true}};
        }

        std::optional<ProfileOptions> options;
        const bool autoUpdateDisabled = user && user->isAutoUpdateDisable;
        if (!autoUpdateDisabled) {
            if (user && user->updateInterval && *user->updateInterval > 0) {
                options = ProfileOptions{parserHours(*user->updateInterval)};
            } else if (const auto interval = parserHeaderText(headers, "profile-update-interval")) {
                const auto hours = parserReadInteger(*interval);
                if (hours) {
                    options = ProfileOptions{parserHours(*hours)};
                } else if (!interval->contains(QLatin1Char(','))) {
                    // A header sent twice arrives joined with ", "; like a
                    // repeated header it counts as absent. Anything else
                    // that is no whole number is an error.
                    throw ProfileParseError{
                        QStringLiteral("profile-update-interval is not a whole number")};
                }
            }
        }

        std::optional<SubscriptionInfo> subInfo;
        if (const auto userInfo = parserHeaderText(headers, "subscription-userinfo")) {
            auto parsed = parseSubscriptionInfo(*userInfo);
            if (!parsed) {
                throw ProfileParseError{parsed.error()};
            }
            subInfo = *parsed;
        }
        if (subInfo) {
            const auto webPage = parserHeaderText(headers, "profile-web-page-url");
            if (webPage && isUrl(*webPage)) {
                subInfo->webPageUrl = *webPage;
            }
            const auto support = parserHeaderText(headers, "support-url");
            if (support && isUrl(*support)) {
                subInfo->supportUrl = *support;
            }
        }

        static const char* const overrideNames[] = {
            "connection-test-url", "direct-dns-address", "remote-dns-address", "warp", "warp2",
            "tls-tricks"};
        ParserJson profileOverride = ParserJson::object();
        for (const auto& [key, value] : headers.items()) {
            const bool kept = std::any_of(std::begin(overrideNames), std::end(overrideNames),
                                          [&](const char* n) { return key == n; });
            if (kept && !value.is_null() && !parserTextForm(value).isEmpty()) {
                profileOverride[key] = value;
            }
        }

        ProfileEntity result =
            profile.withName(name)
                .withLastUpdate(QDateTime::currentDateTime())
                .withProfileOverride(QString::fromStdString(profileOverride.dump()));
        if (profile.remote()) {
            result = result.withOptions(options).withSubInfo(subInfo);
        }
        return result;
    } catch (const ProfileParseError& error) {
        return tl::unexpected(parserUnexpected(error.text));
    } catch (...) {
        return tl::unexpected(ProfileFailure(
            ProfileUnexpectedFailure{UnexpectedFailure::caught(AnyError::fromCurrentException())}));
    }
}

tl::expected<ProfileEntriesCompanion, ProfileFailure> ProfileParser::offlineUpdate(
    const ProfileEntity& profile, const QString& workFile) {
    auto parsed = parse(profile, workFile, LocalNameFallback::keepStoredName);
    if (!parsed) {
        return tl::unexpected(parsed.error());
    }
    try {
        return ProfileEntityMapper::toUpdateEntry(*parsed);
    } catch (...) {
        return tl::unexpected(ProfileFailure(
            ProfileUnexpectedFailure{UnexpectedFailure::caught(AnyError::fromCurrentException())}));
    }
}

tl::expected<void, QString> ProfileParser::applyProfileOverride(
    nlohmann::ordered_json& options, const std::optional<QString>& overrideText) {
    return OptionsOverride::apply(options, overrideText);
}

}  // namespace velqor
