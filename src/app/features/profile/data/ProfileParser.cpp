#include "features/profile/data/ProfileParser.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/async/RunOffThread.h"
#include "core/error/AnyError.h"
#include "core/http_client/AppHttpClient.h"
#include "core/utils/RedactLink.h"
#include "features/profile/data/ProfileEntityMapper.h"
#include "features/profile/model/ProfileNameFilter.h"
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
    const auto text = ProfileParser::decodeUtf8Strict(
        file.read(std::min(file.size(), ProfileParser::kMaxBodyBytes)));
    if (!text) {
        throw ProfileParseError{QStringLiteral("profile content is not UTF-8")};
    }
    return *text;
}

// The name from the headers and the link, rules 1 to 5, each candidate
// cleaned of control and direction characters before it counts; may be
// empty.
QString parserNameFromHeaders(const ProfileEntity& profile, const ParserJson& headers) {
    const auto& user = profile.userOverride();
    if (user && user->name) {
        if (QString name = ProfileNameFilter::clean(*user->name); !name.isEmpty()) {
            return name;
        }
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
            name = ProfileNameFilter::clean(*text);
        } else {
            name = ProfileNameFilter::clean(*title).trimmed();
        }
        if (!name.isEmpty()) {
            return name;
        }
    }
    if (const auto disposition = parserHeaderText(headers, "content-disposition")) {
        static const QRegularExpression fileName(QStringLiteral("filename=\"([^\"]*)\""));
        const auto match = fileName.match(*disposition);
        if (match.hasMatch()) {
            if (QString name = ProfileNameFilter::clean(match.captured(1)); !name.isEmpty()) {
                return name;
            }
        }
    }
    if (const auto* remote = profile.remote()) {
        const QString fragment =
            ProfileNameFilter::clean(QUrl(remote->url).fragment(QUrl::FullyEncoded));
        if (!fragment.isEmpty()) {
            return fragment;
        }
        static const QRegularExpression extension(
            QStringLiteral("\\.(json|yaml|yml|txt)[\\s\\S]*"));
        // Only the link's path (or, without one, its host) may name the
        // profile: user information, query and fragment hold the secrets.
        const QUrl link(remote->url.trimmed());
        if (!link.isValid() || link.host().isEmpty()) {
            return {};
        }
        const QString address =
            link.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
        QString last = address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
        const auto match = extension.match(last);
        if (match.hasMatch()) {
            last.truncate(match.capturedStart());
        }
        return ProfileNameFilter::clean(last);
    }
    return {};
}

ParserJson parserWarpSection() {
    return ParserJson{{"enable", true}, {"mode", "warp_over_proxy"}};
}

ProfileFailure parserCaughtFailure() {
    return ProfileFailure(
        ProfileUnexpectedFailure{UnexpectedFailure::caught(AnyError::fromCurrentException())});
}

enum class ParsedRowForm { insert, update };

// The row values of a parsed profile, in the form its caller stores.
Result<ProfileEntriesCompanion, ProfileFailure> parsedRowValues(
    tl::expected<ProfileEntity, ProfileFailure> parsed, ParsedRowForm form) {
    if (!parsed) {
        return tl::unexpected(std::move(parsed.error()));
    }
    try {
        return form == ParsedRowForm::insert ? ProfileEntityMapper::toInsertEntry(*parsed)
                                             : ProfileEntityMapper::toUpdateEntry(*parsed);
    } catch (...) {
        return tl::unexpected(parserCaughtFailure());
    }
}

// The file's bytes, or why they cannot be had: unreadable or longer than
// `maxBytes`.
tl::expected<QByteArray, QString> parserReadBytes(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return tl::unexpected(QStringLiteral("cannot read the profile content"));
    }
    // Reading asks for one byte past what the file holds now (a file that
    // grows meanwhile is still cut at the limit): QIODevice::read sets aside
    // the whole amount asked for, which for the limit itself is megabytes
    // for every small link-line body.
    QByteArray bytes = file.read(std::min(file.size(), maxBytes) + 1);
    if (bytes.size() > maxBytes) {
        return tl::unexpected(QStringLiteral("profile content larger than %1 bytes").arg(maxBytes));
    }
    return bytes;
}

// Drops a byte order mark from the start of `bytes`, as a decoder would;
// why not when they are not well-formed UTF-8.
std::optional<QString> parserKeepUtf8(QByteArray& bytes) {
    if (!QByteArrayView(bytes).isValidUtf8()) {
        return QStringLiteral("profile content is not UTF-8");
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    return std::nullopt;
}

// The file's content as well-formed UTF-8 bytes without a byte order mark
// (as the text a decoder makes of it would start), or why it cannot be had:
// unreadable, longer than `maxBytes`, or not well-formed UTF-8. Bytes, not
// text: a body of the size limit is not doubled into UTF-16.
tl::expected<QByteArray, QString> parserReadUtf8(const QString& path, qint64 maxBytes) {
    auto bytes = parserReadBytes(path, maxBytes);
    if (!bytes) {
        return bytes;
    }
    if (const auto failed = parserKeepUtf8(*bytes)) {
        return tl::unexpected(*failed);
    }
    return bytes;
}

// The length of the white space character (as QChar::isSpace() sees it)
// that starts at `at` in UTF-8 `text`, or 0 when none does.
qsizetype parserSpaceAt(QByteArrayView text, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(text[i]); };
    const qsizetype left = text.size() - at;
    if (left <= 0) {
        return 0;
    }
    const unsigned char first = byte(at);
    if (first == 0x20 || (first >= 0x09 && first <= 0x0D)) {
        return 1;
    }
    if (left >= 2 && first == 0xC2 && (byte(at + 1) == 0x85 || byte(at + 1) == 0xA0)) {
        return 2;  // U+0085, U+00A0
    }
    if (left < 3) {
        return 0;
    }
    const unsigned char second = byte(at + 1);
    const unsigned char third = byte(at + 2);
    const bool space = (first == 0xE1 && second == 0x9A && third == 0x80) ||  // U+1680
                       (first == 0xE2 && second == 0x80 &&
                        (third <= 0x8A || third == 0xA8 || third == 0xA9 ||
                         third == 0xAF)) ||                                   // U+2000..200A,
                                                                              // U+2028, 2029, 202F
                       (first == 0xE2 && second == 0x81 && third == 0x9F) ||  // U+205F
                       (first == 0xE3 && second == 0x80 && third == 0x80);    // U+3000
    return space ? 3 : 0;
}

// The same for the white space character that ends right before `end`.
qsizetype parserSpaceBefore(QByteArrayView text, qsizetype end) {
    for (const qsizetype length : {1, 2, 3}) {
        if (end - length >= 0 &&
            parserSpaceAt(QByteArrayView(text.data(), end), end - length) == length) {
            return length;
        }
    }
    return 0;
}

// Where `line` (UTF-8) is left once trimmed as QString::trimmed() would.
QByteArrayView parserTrimmedUtf8(QByteArrayView line) {
    qsizetype start = 0;
    qsizetype end = line.size();
    while (const qsizetype n = parserSpaceAt(line, start)) {
        start += n;
    }
    while (end > start) {
        const qsizetype n = parserSpaceBefore(line, end);
        if (n == 0) {
            break;
        }
        end -= n;
    }
    return line.sliced(start, end - start);
}

// `text` with every link in it shown only as scheme, host and port.
QString parserRedactLinks(QString text) {
    static const QRegularExpression link(
        QStringLiteral("[A-Za-z][A-Za-z0-9+.\\-]*://[^\\s\\]\\)\"']+"));
    QString result;
    qsizetype from = 0;
    auto it = link.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        result += QStringView(text).mid(from, match.capturedStart() - from);
        result += redactLink(match.captured());
        from = match.capturedEnd();
    }
    result += QStringView(text).mid(from);
    return result;
}

// A failed download as the parser hands it on: the same kind, status and
// network error, every link in its text redacted.
ProfileFailure parserDownloadFailure(const HttpClientError& error) {
    HttpClientError redacted(error.kind(),
                             error.message()
                                 ? std::optional<QString>(parserRedactLinks(*error.message()))
                                 : std::nullopt,
                             error.statusCode());
    redacted = redacted.withNetworkError(error.networkError());
    if (error.isMalformedData()) {
        redacted = redacted.asMalformedData();
    }
    return ProfileUnexpectedFailure{UnexpectedFailure::caught(redacted.toAnyError())};
}

// A header value as UTF-8 when it is well-formed, else as Latin-1.
std::string parserHeaderValue(const QByteArray& value) {
    if (const auto text = ProfileParser::decodeUtf8Strict(value)) {
        return text->toStdString();
    }
    return QString::fromLatin1(value).toStdString();
}

// The response headers by lower-cased name: one value as a text, a name sent
// in several pairs as the list of its values.
PopulatedHeaders parserResponseHeaders(const HttpResponse& response) {
    PopulatedHeaders headers = PopulatedHeaders::object();
    for (const auto& [rawName, rawValue] : response.headers) {
        const std::string name = QString::fromLatin1(rawName).toLower().toStdString();
        const std::string value = parserHeaderValue(rawValue);
        const auto it = headers.find(name);
        if (it == headers.end()) {
            headers[name] = value;
        } else if (it->is_array()) {
            it->push_back(value);
        } else {
            *it = PopulatedHeaders::array({*it, value});
        }
    }
    return headers;
}

// Headers from "#name: value" or "//name: value" lines among the first ten
// lines of `text`; a later line wins.
PopulatedHeaders parserHeadersOfLines(const QString& text) {
    PopulatedHeaders headers = PopulatedHeaders::object();
    static const QRegularExpression marker(QStringLiteral("^#|//"));
    qsizetype start = 0;
    for (int n = 0; n < 10 && start <= text.size(); ++n) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            end = text.size();
        }
        const QStringView line = QStringView(text).mid(start, end - start);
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

bool parserIsLinkLine(QByteArrayView line) {
    return line.startsWith("http://") || line.startsWith("https://");
}

}  // namespace

// A work file about to be expanded, kept as its bytes: no object per line,
// since a body of the size limit may be millions of empty lines. Not in the
// anonymous namespace: the expansion's coroutine holds it in its frame,
// where a type without linkage makes g++ warn (-Wsubobject-linkage).
struct ParserExpansionLines {
    // Well-formed UTF-8 without a byte order mark.
    QByteArray content;
    struct Link {
        qsizetype line = 0;
        // The line with the white space at its end cut off.
        QString address;
    };
    // The link lines, in order.
    std::vector<Link> links;
    // The size of the expanded file without the bodies of the link lines:
    // every other line trimmed, with the line ends between them.
    qint64 fixedBytes = 0;
    // Whether anything but the link lines changes: a byte order mark
    // dropped, or a line that is not trimmed yet.
    bool reshaped = false;
};

namespace {

tl::expected<ParserExpansionLines, QString> parserReadExpansionLines(const QString& workFile,
                                                                     qint64 maxBytes) {
    auto content = parserReadBytes(workFile, maxBytes);
    if (!content) {
        return tl::unexpected(content.error());
    }
    ParserExpansionLines read;
    read.reshaped = content->startsWith("\xEF\xBB\xBF");
    if (const auto failed = parserKeepUtf8(*content)) {
        return tl::unexpected(*failed);
    }
    read.content = std::move(*content);
    const QByteArrayView text(read.content);
    qsizetype line = 0;
    for (qsizetype start = 0;; ++line) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) {
            end = text.size();
        }
        const QByteArrayView piece = text.sliced(start, end - start);
        if (parserIsLinkLine(piece)) {
            qsizetype cut = piece.size();
            while (const qsizetype n = parserSpaceBefore(piece, cut)) {
                cut -= n;
            }
            read.links.push_back({line, QString::fromUtf8(piece.first(cut))});
        } else {
            const QByteArrayView trimmed = parserTrimmedUtf8(piece);
            read.fixedBytes += trimmed.size();
            read.reshaped = read.reshaped || trimmed.size() != piece.size();
        }
        if (end == text.size()) {
            break;
        }
        read.fixedBytes += 1;
        start = end + 1;
    }
    return read;
}

// Replaces the work file with the expanded lines: every line trimmed, each
// link line replaced by its body (`bodies`, in the order of the link lines;
// empty when not fetched). Unchanged runs of lines are written as they are.
// Fails when the result would pass `maxBytes` or cannot be written.
tl::expected<void, QString> parserWriteExpanded(
    const ParserExpansionLines& read, const std::vector<std::optional<QByteArray>>& bodies,
    const QString& workFile, qint64 maxBytes) {
    qint64 total = read.fixedBytes;
    for (const auto& body : bodies) {
        total += body ? body->size() : 0;
    }
    if (total > maxBytes) {
        return tl::unexpected(QStringLiteral("profile content larger than %1 bytes").arg(maxBytes));
    }
    QSaveFile file(workFile);
    if (!file.open(QIODevice::WriteOnly)) {
        return tl::unexpected(QStringLiteral("cannot write the expanded profile content"));
    }
    const QByteArrayView text(read.content);
    bool written = true;
    const auto put = [&](QByteArrayView piece) {
        written =
            written && (piece.isEmpty() || file.write(piece.data(), piece.size()) == piece.size());
    };
    qsizetype run = 0;  // the start of the lines not written yet
    std::size_t next = 0;
    for (qsizetype start = 0, line = 0;; ++line) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) {
            end = text.size();
        }
        if (next < read.links.size() && read.links[next].line == line) {
            put(text.sliced(run, start - run));
            if (next < bodies.size() && bodies[next]) {
                put(QByteArrayView(*bodies[next]));
            }
            ++next;
            run = end;
        } else {
            const QByteArrayView piece = text.sliced(start, end - start);
            const QByteArrayView trimmed = parserTrimmedUtf8(piece);
            if (trimmed.size() != piece.size()) {
                put(text.sliced(run, start - run));
                put(trimmed);
                run = end;
            }
        }
        if (end == text.size()) {
            break;
        }
        start = end + 1;
    }
    put(text.sliced(run));
    if (!written || !file.commit()) {
        return tl::unexpected(QStringLiteral("cannot write the expanded profile content"));
    }
    return {};
}

}  // namespace

// The workers all run on one event loop, so the next index and the bodies
// need no lock. Reading the lines before and writing them after happen on the
// thread pool.
struct ProfileParser::Expansion {
    ParserExpansionLines read;
    // The body of each link line (by its place among them), trimmed, once
    // fetched.
    std::vector<std::optional<QByteArray>> bodies;
    std::size_t next = 0;
    // The expanded file's size so far: the other lines and the bodies.
    qint64 bytes = 0;
    bool tooLarge = false;
    // Cancelled by the caller's token, the time limit or the size limit.
    CancellationToken stop;
};

ProfileParser::ProfileParser(std::shared_ptr<AppHttpClient> httpClient,
                             std::function<bool()> useXrayCoreWhenPossible, Limits limits,
                             TimerScheduler& scheduler)
    : httpClient_(std::move(httpClient)),
      useXrayCoreWhenPossible_(std::move(useXrayCoreWhenPossible)),
      limits_(limits),
      scheduler_(&scheduler) {}

ProfileParser::~ProfileParser() = default;

std::optional<QString> ProfileParser::downloadUserAgent() const {
    if (!useXrayCoreWhenPossible_ || !useXrayCoreWhenPossible_()) {
        return std::nullopt;
    }
    QString agent = httpClient_->userAgent();
    agent.replace(QStringLiteral("Velqor"), QStringLiteral("VelqorX"));
    return agent;
}

QCoro::Task<Result<PopulatedHeaders, ProfileFailure>> ProfileParser::downloadHeaders(
    QString url, QString workFile, std::optional<CancellationToken> cancelToken) {
    auto downloaded = co_await downloadProfile(url, workFile, std::move(cancelToken));
    if (!downloaded) {
        co_return tl::unexpected(std::move(downloaded.error()));
    }
    // Reading and scanning megabytes of content stays off the event loop;
    // content the expansion already read is scanned as it is and dropped
    // with the scan. The work is a std::function here and below: a lambda's
    // own type in the coroutine's frame makes g++ warn (-Wsubobject-linkage).
    std::function<Result<PopulatedHeaders, ProfileFailure>()> collect =
        [workFile, maxBytes = limits_.maxBodyBytes, remote = std::move(downloaded->headers),
         read =
             std::move(downloaded->content)]() mutable -> Result<PopulatedHeaders, ProfileFailure> {
        auto content = read ? tl::expected<QByteArray, QString>(std::move(*read))
                            : parserReadUtf8(workFile, maxBytes);
        read.reset();
        if (!content) {
            return tl::unexpected(parserUnexpected(content.error()));
        }
        try {
            return mergeAndValidateHeaders(parseHeadersFromUtf8(*content), remote);
        } catch (...) {
            return tl::unexpected(parserCaughtFailure());
        }
    };
    auto headers = co_await runOffThread(std::move(collect));
    co_return headers;
}

QCoro::Task<Result<ProfileEntriesCompanion, ProfileFailure>> ProfileParser::addRemote(
    std::optional<CancellationToken> cancelToken, QString id, QString workFile, QString url,
    std::optional<UserOverride> userOverride) {
    auto headers = co_await downloadHeaders(url, workFile, std::move(cancelToken));
    if (!headers) {
        co_return tl::unexpected(std::move(headers.error()));
    }
    RemoteProfileEntity profile;
    profile.id = id;
    profile.active = true;
    profile.url = url;
    profile.lastUpdate = QDateTime::currentDateTime();
    profile.populatedHeaders = std::move(*headers);
    profile.userOverride = std::move(userOverride);
    std::function<Result<ProfileEntriesCompanion, ProfileFailure>()> derive =
        [entity = ProfileEntity(std::move(profile)), workFile] {
            return parsedRowValues(parse(entity, workFile), ParsedRowForm::insert);
        };
    auto values = co_await runOffThread(std::move(derive));
    co_return values;
}

QCoro::Task<Result<ProfileEntriesCompanion, ProfileFailure>> ProfileParser::updateRemote(
    std::optional<CancellationToken> cancelToken, RemoteProfileEntity profile, QString workFile) {
    auto headers = co_await downloadHeaders(profile.url, workFile, std::move(cancelToken));
    if (!headers) {
        co_return tl::unexpected(std::move(headers.error()));
    }
    profile.populatedHeaders = std::move(*headers);
    std::function<Result<ProfileEntriesCompanion, ProfileFailure>()> derive =
        [entity = ProfileEntity(std::move(profile)), workFile] {
            return parsedRowValues(parse(entity, workFile), ParsedRowForm::update);
        };
    auto values = co_await runOffThread(std::move(derive));
    co_return values;
}

QCoro::Task<Result<ProfileEntriesCompanion, ProfileFailure>> ProfileParser::addLocal(
    QString content, QString id, QString workFile) {
    auto expanded = co_await expandRemoteLinesInParallel(CancellationToken(), workFile);
    if (!expanded) {
        co_return tl::unexpected(std::move(expanded.error()));
    }
    auto headers = populateHeaders(content);
    if (!headers) {
        co_return tl::unexpected(std::move(headers.error()));
    }
    LocalProfileEntity profile;
    profile.id = id;
    profile.active = true;
    profile.lastUpdate = QDateTime::currentDateTime();
    profile.populatedHeaders = std::move(*headers);
    // A local profile's name may come from reading the whole work file.
    std::function<Result<ProfileEntriesCompanion, ProfileFailure>()> derive =
        [entity = ProfileEntity(std::move(profile)), workFile] {
            return parsedRowValues(parse(entity, workFile), ParsedRowForm::insert);
        };
    auto values = co_await runOffThread(std::move(derive));
    co_return values;
}

QCoro::Task<Result<ProfileParser::Downloaded, ProfileFailure>> ProfileParser::downloadProfile(
    QString url, QString workFile, std::optional<CancellationToken> cancelToken) {
    const CancellationToken token = cancelToken.value_or(CancellationToken());
    const QString link = url.trimmed();
    logger().debug(QStringLiteral("downloading profile content [%1]").arg(redactLink(link)));
    auto response = co_await httpClient_->download(
        QUrl(link), workFile, token, downloadUserAgent(),
        AppHttpClient::DownloadLimits{limits_.maxBodyBytes, limits_.downloadTime});
    if (!response) {
        const HttpClientError& error = response.error();
        if (error.kind() == HttpClientError::Kind::cancel) {
            logger().info(QStringLiteral("profile download cancelled [%1]").arg(redactLink(link)));
            co_return tl::unexpected(ProfileFailure(
                ProfileCancelByUserFailure{ProfileCancelByUserFailure::downloadCanceledMessage()}));
        }
        auto failure = parserDownloadFailure(error);
        logger().warning(QStringLiteral("profile download failed [%1]: %2")
                             .arg(redactLink(link), HttpClientError::kindName(error.kind())));
        co_return tl::unexpected(std::move(failure));
    }
    auto expanded = co_await expandRemoteLinesInParallel(token, workFile);
    if (!expanded) {
        co_return tl::unexpected(std::move(expanded.error()));
    }
    try {
        co_return Downloaded{parserResponseHeaders(*response), std::move(*expanded)};
    } catch (...) {
        co_return tl::unexpected(parserCaughtFailure());
    }
}

QCoro::Task<Result<std::optional<QByteArray>, ProfileFailure>>
ProfileParser::expandRemoteLinesInParallel(CancellationToken cancelToken, QString workFile) {
    // Reading and scanning the body happen off the event loop.
    std::function<tl::expected<ParserExpansionLines, QString>()> readLines =
        [workFile, maxBytes = limits_.maxBodyBytes] {
            return parserReadExpansionLines(workFile, maxBytes);
        };
    auto read = co_await runOffThread(std::move(readLines));
    if (!read) {
        co_return tl::unexpected(parserUnexpected(read.error()));
    }
    if (read->links.empty() && !read->reshaped) {
        co_return std::optional<QByteArray>(std::move(read->content));  // in its final form
    }
    auto expansion = std::make_shared<Expansion>();
    expansion->read = std::move(*read);
    expansion->bodies.resize(expansion->read.links.size());
    expansion->bytes = expansion->read.fixedBytes;
    auto forward = cancelToken.onCancel([stop = expansion->stop] { stop.cancel(); });
    auto deadline = scheduler_->schedule(limits_.expansionTime, [expansion] {
        if (!expansion->stop.isCancelled()) {
            ProfileParser::logger().warning(
                QStringLiteral("link lines not expanded in time, stopping"));
            expansion->stop.cancel();
        }
    });

    // A cancel before any worker starts leaves the file as it is.
    const bool started = !expansion->stop.isCancelled();
    std::vector<QCoro::Task<void>> workers;
    workers.reserve(expansionWorkers);
    for (int i = 0; i < expansionWorkers; ++i) {
        workers.push_back(expandLines(expansion, workFile));
    }
    for (auto& worker : workers) {
        co_await std::move(worker);
    }
    deadline.cancel();
    forward.cancel();

    if (expansion->tooLarge) {
        co_return tl::unexpected(parserUnexpected(
            QStringLiteral("profile content larger than %1 bytes").arg(limits_.maxBodyBytes)));
    }
    if (!started) {
        co_return std::optional<QByteArray>();
    }
    // Lines no worker reached (the expansion stopped early): other lines
    // stay, trimmed; a link line that was not fetched is empty. The workers
    // are done, so the expansion moves to the thread pool for the writing.
    std::function<tl::expected<void, QString>()> write = [expansion, workFile,
                                                          maxBytes = limits_.maxBodyBytes] {
        return parserWriteExpanded(expansion->read, expansion->bodies, workFile, maxBytes);
    };
    auto written = co_await runOffThread(std::move(write));
    if (!written) {
        co_return tl::unexpected(parserUnexpected(written.error()));
    }
    co_return std::optional<QByteArray>();
}

QCoro::Task<void> ProfileParser::expandLines(std::shared_ptr<Expansion> expansion,
                                             QString workFile) {
    Expansion& state = *expansion;
    for (;;) {
        if (state.stop.isCancelled()) {
            co_return;
        }
        const std::size_t k = state.next++;
        if (k >= state.read.links.size()) {
            co_return;
        }
        if (k >= static_cast<std::size_t>(std::max(limits_.maxLinkLines, 0))) {
            continue;  // past the link lines one expansion fetches: left empty
        }
        const qsizetype i = state.read.links[k].line;
        const QString link = state.read.links[k].address;
        const QString partFile = workFile + QLatin1Char('.') + QString::number(i);
        logger().debug(QStringLiteral("fetching link line %1 [%2]").arg(i).arg(redactLink(link)));
        auto response = co_await httpClient_->download(
            QUrl(link), partFile, state.stop, downloadUserAgent(),
            AppHttpClient::DownloadLimits{limits_.maxBodyBytes, limits_.downloadTime});
        if (!response && response.error().kind() == HttpClientError::Kind::cancel) {
            QFile::remove(partFile);
            co_return;
        }
        QByteArray body;
        if (response) {
            auto fetched = parserReadUtf8(partFile, limits_.maxBodyBytes);
            if (fetched) {
                const QByteArrayView trimmed = parserTrimmedUtf8(*fetched);
                body =
                    trimmed.size() == fetched->size() ? std::move(*fetched) : trimmed.toByteArray();
            } else {
                logger().warning(QStringLiteral("link line %1 [%2]: %3")
                                     .arg(i)
                                     .arg(redactLink(link), fetched.error()));
            }
        } else {
            logger().warning(
                QStringLiteral("link line %1 [%2] not fetched: %3")
                    .arg(i)
                    .arg(redactLink(link), HttpClientError::kindName(response.error().kind())));
        }
        QFile::remove(partFile);
        state.bytes += body.size();
        state.bodies[k] = std::move(body);
        if (state.bytes > limits_.maxBodyBytes && !state.tooLarge) {
            state.tooLarge = true;
            state.stop.cancel();
        }
    }
}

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
    return parserHeadersOfLines(safeDecodeBase64(content));
}

PopulatedHeaders ProfileParser::parseHeadersFromUtf8(const QByteArray& content) {
    const QByteArray decoded = safeDecodeBase64Utf8(content);
    // Only the lines that may be headers become text: the first ten lines
    // of a body may be the whole of it.
    QString head;
    qsizetype start = 0;
    for (int n = 0; n < 10 && start <= decoded.size(); ++n) {
        qsizetype end = decoded.indexOf('\n', start);
        if (end < 0) {
            end = decoded.size();
        }
        const QByteArrayView line = QByteArrayView(decoded).sliced(start, end - start);
        if (n > 0) {
            head += QLatin1Char('\n');
        }
        if (line.startsWith('#') || line.startsWith("//")) {
            head += QString::fromUtf8(line);
        }
        start = end + 1;
    }
    return parserHeadersOfLines(head);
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
    // Traffic cannot be negative: a server that says so gives no figures.
    if (upload == values.end() || download == values.end() || total == values.end() ||
        expire == values.end() || !upload->second || !download->second || *upload->second < 0 ||
        *download->second < 0) {
        return std::optional<SubscriptionInfo>();
    }
    SubscriptionInfo info;
    info.upload = *upload->second;
    info.download = *download->second;
    // No allowance of 0 bytes or less, and no expiry outside the years 1970
    // to 9999: such figures read as no number (no limit, no expiry).
    info.total = total->second.value_or(0) <= 0 ? SubscriptionInfo::unlimitedTotal : *total->second;
    constexpr qint64 lastSecondOf9999 = 253'402'300'799;
    const qint64 given = expire->second.value_or(0);
    const qint64 seconds =
        given <= 0 || given > lastSecondOf9999 ? SubscriptionInfo::noExpirySeconds : given;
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
    // Line by line without a list of them: pasted content may be millions
    // of lines.
    for (qsizetype start = 0; start <= content.size();) {
        qsizetype end = content.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            end = content.size();
        }
        const QStringView trimmed = QStringView(content).mid(start, end - start).trimmed();
        start = end + 1;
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
        const QString fragment =
            ProfileNameFilter::clean(QUrl::fromPercentEncoding(trimmed.mid(hash + 1).toUtf8()));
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
                       !ProfileNameFilter::clean(profile.name()).trimmed().isEmpty()) {
                name = ProfileNameFilter::clean(profile.name());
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
            // A header sent twice arrives joined with ", ", which no single
            // address holds; like a repeated header it counts as absent.
            const auto address = [&](const char* name) -> std::optional<QString> {
                const auto text = parserHeaderText(headers, name);
                if (!text || text->contains(QStringLiteral(", ")) || !isUrl(*text)) {
                    return std::nullopt;
                }
                return text;
            };
            if (const auto webPage = address("profile-web-page-url")) {
                subInfo->webPageUrl = *webPage;
            }
            if (const auto support = address("support-url")) {
                subInfo->supportUrl = *support;
            }
        }

        static const char* const overrideNames[] = {
            "connection-test-url", "direct-dns-address", "remote-dns-address", "warp", "warp2",
            "tls-tricks"};
        ParserJson profileOverride = ParserJson::object();
        for (const auto& [key, value] : headers.items()) {
            // A structured binding is not captured by the lambda (clang does
            // not take that): it compares a plain reference.
            const std::string& name = key;
            const bool kept = std::any_of(std::begin(overrideNames), std::end(overrideNames),
                                          [&name](const char* n) { return name == n; });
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
