#include "utils/LinkParser.h"

#include <QByteArray>
#include <QHash>
#include <QStringDecoder>
#include <QUrl>

#include "utils/Validators.h"

namespace velqor {

namespace {

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Escapes each "%" that does not start a valid escape. QUrl's tolerant mode
// would otherwise take every "%" of the text literally as soon as one of
// them is stray, turning a valid "%2B" elsewhere into "%252B".
QString escapeStrayPercents(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        out.append(c);
        if (c == u'%' &&
            !(i + 2 < text.size() && isHexDigit(text.at(i + 1)) && isHexDigit(text.at(i + 2)))) {
            out.append(QStringLiteral("25"));
        }
    }
    return out;
}

std::optional<QUrl> parseAddress(const QString& text) {
    QUrl url(escapeStrayPercents(text), QUrl::TolerantMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

// Form decoding of one query component: "+" is a space, percent escapes are
// resolved, and the bytes must be well-formed UTF-8.
std::optional<QString> decodeComponent(QStringView encoded) {
    QByteArray bytes = encoded.toUtf8();
    bytes.replace('+', ' ');
    bytes = QByteArray::fromPercentEncoding(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// The query's parameters by name, decoded by the form-encoding rules: pairs
// separated by "&", name and value split at the first "=", a later pair
// replacing an earlier one of the same name, pairs with an empty name
// skipped. None when a component is not well-formed UTF-8. (QUrlQuery keeps
// "+" as a plus sign, which is not what these links mean.)
std::optional<QHash<QString, QString>> queryParameters(const QUrl& url) {
    QHash<QString, QString> parameters;
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty()) {
        return parameters;
    }
    for (const QStringView pair : QStringView(query).split(u'&')) {
        const qsizetype eq = pair.indexOf(u'=');
        const QStringView rawName = eq < 0 ? pair : pair.left(eq);
        const QStringView rawValue = eq < 0 ? QStringView() : pair.mid(eq + 1);
        if (rawName.isEmpty()) {
            continue;
        }
        auto name = decodeComponent(rawName);
        auto value = decodeComponent(rawValue);
        if (!name || !value) {
            return std::nullopt;
        }
        parameters.insert(*name, *value);
    }
    return parameters;
}

bool isDeepLinkScheme(const QString& scheme) {
    static const QStringList schemes = {
        QStringLiteral("v2ray"), QStringLiteral("v2rayn"),    QStringLiteral("v2rayng"),
        QStringLiteral("clash"), QStringLiteral("clashmeta"), QStringLiteral("sing-box"),
    };
    return schemes.contains(scheme);
}

// Whether the text has an authority part: "//" right after "<scheme>:".
// QUrl does not tell "x:///p" (empty authority) from "x:/p".
bool hasAuthority(const QString& text) {
    const qsizetype colon = text.indexOf(u':');
    return colon > 0 && QStringView(text).mid(colon + 1).startsWith(u"//");
}

}  // namespace

std::optional<ParsedLink> LinkParser::parse(const QString& link) {
    if (auto parsed = simple(link)) {
        return parsed;
    }
    return deep(link);
}

std::optional<ParsedLink> LinkParser::simple(const QString& link) {
    if (!isUrl(link)) {
        return std::nullopt;
    }
    // A text can pass the pattern and still not be an address (a port that
    // is not a number or out of range, spaces in the host): none, not a throw.
    const auto url = parseAddress(link.trimmed());
    if (!url) {
        return std::nullopt;
    }
    const auto parameters = queryParameters(*url);
    if (!parameters) {
        return std::nullopt;
    }
    return ParsedLink{parameters->value(QStringLiteral("name")), url->toString(QUrl::FullyEncoded)};
}

std::optional<ParsedLink> LinkParser::deep(const QString& link) {
    const QString trimmed = link.trimmed();
    const auto url = parseAddress(trimmed);
    if (!url || url->scheme().isEmpty() || !hasAuthority(trimmed)) {
        return std::nullopt;
    }
    if (!isDeepLinkScheme(url->scheme().toLower())) {
        return std::nullopt;
    }
    const auto parameters = queryParameters(*url);
    if (!parameters) {
        return std::nullopt;
    }
    const auto address = parameters->constFind(QStringLiteral("url"));
    if (address == parameters->constEnd()) {
        return std::nullopt;
    }
    return ParsedLink{parameters->value(QStringLiteral("name")), *address};
}

QString LinkParser::generateSubShareLink(const QString& url, const QString& name) {
    const auto parsed = parseAddress(url);
    if (!parsed) {
        return {};
    }
    QUrl shared;
    shared.setScheme(parsed->scheme());
    shared.setHost(parsed->host(QUrl::FullyEncoded), QUrl::StrictMode);
    // A subscription served on its own port is unreachable without it. The
    // user information stays out: it is a password.
    shared.setPort(parsed->port());
    shared.setPath(parsed->path(QUrl::FullyEncoded), QUrl::StrictMode);
    if (parsed->hasQuery()) {
        shared.setQuery(parsed->query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    shared.setFragment(name, QUrl::DecodedMode);
    if (!shared.isValid()) {
        return {};
    }
    return shared.toString(QUrl::FullyEncoded);
}

}  // namespace velqor
