// A subscription as a server sends it: the link, the response headers and the
// body, read the way an add reads them. The input is the link on its first
// line, "name: value" header lines up to a blank line, then the body.
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdlib>

#include "FuzzInput.h"
#include "core/utils/RedactLink.h"
#include "features/profile/data/ProfileParser.h"

namespace {

struct SubscriptionInput {
    QString link;
    velqor::PopulatedHeaders headers = velqor::PopulatedHeaders::object();
    QString body;
};

SubscriptionInput subscriptionInput(const QString& text) {
    SubscriptionInput input;
    const qsizetype split = text.indexOf(QStringLiteral("\n\n"));
    const QString head = split < 0 ? text : text.left(split);
    input.body = split < 0 ? QString() : text.mid(split + 2);
    const QStringList lines = head.split(QLatin1Char('\n'));
    input.link = lines.value(0);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(QLatin1Char(':'));
        if (colon > 0) {
            const std::string name = lines[i].left(colon).trimmed().toLower().toStdString();
            const std::string value = lines[i].mid(colon + 1).trimmed().toStdString();
            auto it = input.headers.find(name);
            if (it == input.headers.end()) {
                input.headers[name] = value;
            } else if (it->is_array()) {
                it->push_back(value);
            } else {
                *it = velqor::PopulatedHeaders::array({*it, value});
            }
        }
    }
    return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using velqor::ProfileParser;
    static QTemporaryDir dir;
    const auto bytes = velqor::fuzz::asBytes(data, size);
    const auto text = ProfileParser::decodeUtf8Strict(bytes);
    if (!text) {
        return 0;  // a body that is not UTF-8 fails the add before any rule
    }
    const SubscriptionInput input = subscriptionInput(*text);

    // Link lines, as the expansion takes them: only their redacted form
    // reaches a log line.
    for (const QString& line : input.body.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("http://")) ||
            line.startsWith(QLatin1String("https://"))) {
            (void)velqor::redactLink(line);
            (void)QUrl(line.trimmed()).isValid();
        }
    }

    const auto headers = ProfileParser::populateHeaders(input.body, input.headers);
    if (!headers) {
        return 0;
    }
    // A downloaded body's headers are read from its bytes, without a text of
    // the whole body: they must come to the same as from the text.
    if (ProfileParser::parseHeadersFromUtf8(input.body.toUtf8()) !=
        ProfileParser::parseHeadersFromContent(input.body)) {
        std::abort();
    }
    (void)ProfileParser::protocol(input.body);

    const QString workFile = dir.filePath(QStringLiteral("p.0a.tmp.json"));
    {
        QFile file(workFile);
        if (!file.open(QIODevice::WriteOnly)) {
            std::abort();
        }
        file.write(input.body.toUtf8());
    }
    velqor::RemoteProfileEntity remote;
    remote.id = QStringLiteral("p");
    remote.url = input.link;
    remote.populatedHeaders = *headers;
    const auto parsed = ProfileParser::parse(velqor::ProfileEntity(remote), workFile);
    if (parsed) {
        const QString name = parsed->name();
        if (name.trimmed().isEmpty()) {
            std::abort();  // every profile has a name
        }
        // No secret of the link becomes the name unless a header named it.
        const QUrl url(input.link.trimmed());
        const bool titled = headers->contains("profile-title") ||
                            headers->contains("content-disposition") || !url.fragment().isEmpty();
        const QString secret = url.password();
        if (!titled && secret.size() >= 4 && name.contains(secret) &&
            !url.path().contains(secret) && !url.host().contains(secret)) {
            std::abort();
        }
    }
    velqor::LocalProfileEntity local;
    local.id = QStringLiteral("l");
    local.populatedHeaders = *headers;
    (void)ProfileParser::parse(velqor::ProfileEntity(local), workFile);
    return 0;
}
